// The modal dialog's window: an ordinary decorated window with the dialog's
// client size, centred on the main display, showing the pictures the dialog
// manager draws.
#include "platform/core/backend_failure.h"
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

namespace {

// The dialog's window; OpenDialogWindow fills it, CloseDialogWindow empties it. The last picture is
// kept so an expose or a reset renderer can show it again. Pictures go onto the window's own
// surface; a renderer is made only where the video driver gives windows no surface of their own
// (Wayland), as a dialog of a few hundred pixels is not worth loading OpenGL for.
struct DialogWindow {
    SDL_Window* window = nullptr;
    bool noSurface = false;  // the window has no surface of its own: the renderer shows the pictures
    bool exposed = false;    // the window has been exposed once (its window manager has mapped it)
    RendererPicture shown;
    PackedPicture picture;
};
DialogWindow g_dialog;

// No vsync: a dialog picture is shown when it changes, not paced.
bool CreateRenderer() { return CreateRendererPicture(g_dialog.window, 0, &g_dialog.shown); }

}  // namespace

bool OpenDialogWindow(int width, int height, const char* title, std::string* error) {
    CloseDialogWindow();
    if (!DisplayAvailable()) {
        *error = NoDisplayReason();
        return false;
    }
    WarnAboutHeadlessVariables();
    if (width <= 0 || height <= 0) {
        *error = FailureText(BackendFailure::DialogNeedsSize);
        return false;
    }
    g_dialog.window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                       SDL_WINDOWPOS_CENTERED_DISPLAY(0), width, height, SDL_WINDOW_SHOWN);
    g_dialog.noSurface = g_dialog.window != nullptr && SDL_GetWindowSurface(g_dialog.window) == nullptr;
    if (g_dialog.window == nullptr || (g_dialog.noSurface && !CreateRenderer())) {
        *error = FailureText(BackendFailure::DialogWindowNotCreated, SDL_GetError());
        CloseDialogWindow();
        return false;
    }
    SDL_RaiseWindow(g_dialog.window);
    return true;
}

void ShowDialogPicture(const PixelView& picture) {
    if (g_dialog.window == nullptr || picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0 ||
        picture.pitch < picture.width) {
        return;
    }
    g_dialog.picture.CopyFrom(picture);
    RedrawDialog();
}

void CloseDialogWindow() {
    DestroyRendererPicture(&g_dialog.shown);
    if (g_dialog.window != nullptr) {
        SDL_DestroyWindow(g_dialog.window);
    }
    g_dialog = DialogWindow{};
}

std::uint32_t DialogWindowId() { return g_dialog.window != nullptr ? SDL_GetWindowID(g_dialog.window) : 0; }

void RedrawDialog() {
    if (g_dialog.window == nullptr || g_dialog.picture.pixels.empty()) {
        return;
    }
    if (!g_dialog.noSurface) {
        ShowOnWindowSurface(g_dialog.window, g_dialog.picture.View(), nullptr);
    } else if (g_dialog.shown.renderer != nullptr || CreateRenderer()) {
        // After a device reset the renderer is rebuilt here, for the picture kept above.
        ShowThroughRenderer(&g_dialog.shown, g_dialog.picture.View());
    }
}

void OnDialogExposed() {
    if (g_dialog.window != nullptr && !g_dialog.exposed) {
        // A window manager that takes the window in only after it has been created and shown
        // (weston's, when the window comes up quickly) can place it at its own corner and let the
        // earlier request for the focus go. By the first expose it has taken the window in, so the
        // dialog is centred and raised once more.
        g_dialog.exposed = true;
        SDL_SetWindowPosition(g_dialog.window, SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0));
        SDL_RaiseWindow(g_dialog.window);
    }
    RedrawDialog();
}

void OnDialogRendererReset() { DestroyRendererPicture(&g_dialog.shown); }

}  // namespace platform::sdl

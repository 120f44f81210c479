// The SDL backend and the X server as a whole: one Ostrivan per display, and the end of a run
// whose X server went away. Kept apart from the other files: Xlib's macros (None, Bool, Status)
// would leak into them.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/error_line.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/x_mode_restore.h"

namespace platform::sdl {

namespace {

// Owned by ClaimXDisplay and ReleaseXDisplay: our own connection, whose window holds the claim for
// as long as it stays open. The server drops the claim when the connection closes, however the
// process ends, so a crashed run never leaves a display claimed.
Display* g_claim = nullptr;

// How long a fresh connection may take to tell a living server from one that ended, and to give
// the desktop its modes back.
constexpr int kRestoreTimeoutMs = 3000;

// Xlib calls this when SDL's connection breaks and ends the process after it returns; so it never
// returns: the run is ended here, its log and summary written. The server itself may have ended,
// or only this connection may have been closed (xkill): then the server keeps the mode the output
// switched to, and it is given back over a connection of our own first.
int OnXConnectionLost(Display*) {
    switch (CheckServerAndRestoreModes(kRestoreTimeoutMs)) {
    case XServerAfterLoss::Gone:
        EndRunOnLostDisplay(BackendFailure::XServerGone);
    case XServerAfterLoss::NothingToRestore:
        EndRunOnLostDisplay(BackendFailure::XConnectionClosed);
    case XServerAfterLoss::Restored:
        EndRunOnLostDisplay(BackendFailure::XConnectionClosedModeRestored);
    case XServerAfterLoss::NotRestored:
        break;
    }
    EndRunOnLostDisplay(BackendFailure::XConnectionClosedModeKept);
}

// Owned by NoteDestroyedXWindow: our windows (the output and the dialog) that another client
// destroyed (xdotool windowclose). Never emptied: requests on them keep failing until SDL lets go.
std::vector<XID> g_destroyedWindows;

bool Destroyed(XID window) {
    return std::find(g_destroyedWindows.begin(), g_destroyedWindows.end(), window) != g_destroyedWindows.end();
}

// Whether the X window is our output's or our dialog's.
bool OurXWindow(XID window) {
    for (const std::uint32_t id : {OutputWindowId(), DialogWindowId()}) {
        if (id != 0 && window != 0 && XWindowOf(SDL_GetWindowFromID(id)) == window) {
            return true;
        }
    }
    return false;
}

void NoteDestroyedXWindow(XID window) {
    if (!Destroyed(window)) {
        g_destroyedWindows.push_back(window);
    }
}

// Notes which of our windows no longer exist, asked over a connection of our own: Xlib's may not
// be used from its error handler.
void NoteOurWindowsGone() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    for (const std::uint32_t id : {OutputWindowId(), DialogWindowId()}) {
        const std::uint32_t window = id != 0 ? XWindowOf(SDL_GetWindowFromID(id)) : 0;
        if (window == 0 || xcb_connection_has_error(c) != 0) {
            continue;
        }
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &error));
        if (error != nullptr && error->error_code == BadWindow) {
            NoteDestroyedXWindow(window);
        }
        std::free(error);
    }
    xcb_disconnect(c);
}

// Every protocol error of the run comes here, never to Xlib's handler (six lines and exit code 1).
// SDL wakes its event wait by sending an event to one of its windows over a connection of its
// own; a wakeup still on its way when the window is destroyed comes back as BadWindow, which Xlib
// delivers as late as SDL closing that connection at exit: nothing is lost with it. A request on
// our window after another client destroyed it fails too: the window is gone, and the run closes
// it as its close button would (PollEvent says so); every such error is passed over from then on.
// Any other refusal is no fault of the run that it could mend: one line, and the run ends as for
// a display that went away.
int OnXError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        // The error names the window for some requests only (TranslateCoordinates names another
        // value): so the server is asked which of ours are gone when the error does not tell.
        if (OurXWindow(error->resourceid)) {
            NoteDestroyedXWindow(error->resourceid);
        } else if (g_destroyedWindows.empty()) {
            NoteOurWindowsGone();
        }
        if (!g_destroyedWindows.empty()) {
            return 0;
        }
    }
    // SDL's connection still works, but not from inside its error handler: the modes go back over
    // a connection of our own.
    CheckServerAndRestoreModes(kRestoreTimeoutMs);
    EndRunOnLostDisplay(BackendFailure::XRequestRefused,
                        "error " + std::to_string(error->error_code) + ", request " +
                            std::to_string(error->request_code));
}

}  // namespace

void HandleXErrors() { XSetErrorHandler(OnXError); }

bool ClaimXDisplay(std::string* error) {
    ReleaseXDisplay();
    XSetIOErrorHandler(OnXConnectionLost);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return true;  // SDL reached the display some other way; nothing to claim on
    }
    const std::string name = "_OSTRIVAN_S" + std::to_string(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.c_str(), False);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    // The look and the claim in one step: two programs started at once cannot both find it free.
    XGrabServer(display);
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == None) {
        XSetSelectionOwner(display, selection, window, CurrentTime);
    }
    XUngrabServer(display);
    XSync(display, False);
    if (owner != None) {
        XCloseDisplay(display);
        const char* shown = std::getenv("DISPLAY");
        *error = FailureText(BackendFailure::DisplayTaken, QuotedValue(shown != nullptr ? shown : ""));
        return false;
    }
    g_claim = display;
    return true;
}

void NoteXEvent(const SDL_SysWMmsg& message) {
    if (message.subsystem == SDL_SYSWM_X11 && message.msg.x11.event.type == DestroyNotify) {
        const XID window = message.msg.x11.event.xdestroywindow.window;
        if (OurXWindow(window)) {
            NoteDestroyedXWindow(window);
        }
    }
}

bool XWindowDestroyed(std::uint32_t window) { return window != 0 && Destroyed(window); }

void ReleaseXDisplay() {
    if (g_claim != nullptr) {
        XCloseDisplay(g_claim);
    }
    g_claim = nullptr;
}

}  // namespace platform::sdl

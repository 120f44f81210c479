// The SDL backend's record and start-up: SDL's video subsystem, the decision
// whether a real display answers, and the small switches (cursor, screensaver,
// text input) the core passes through.
#include "platform/sdl/sdl_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/core/backend_failure.h"
#include "platform/core/error_line.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/wayland_seat.h"
#include "platform/virtual/failure_injection.h"
#include "platform/virtual/settings.h"

namespace platform::sdl {

namespace {

// Owned by Init and Shutdown: whether SDL's video is up on a real display, and why not.
struct VideoState {
    bool up = false;
    std::string noDisplayReason = FailureText(BackendFailure::BackendNotStarted);
};
VideoState g_video;

// Owned by Init and Shutdown: the calls OSTRIVAN_SDL_FAIL makes fail. A real display gives no other
// way to reach the tool's start-up error paths (its message box above all) on purpose; the rules
// and their counting are the virtual display's own (OSTRIVAN_VIRTUAL_FAIL). Unset, nothing fails.
virtual_display::FailureInjection g_failures;

bool ReadInjectedFailures(std::string* error) {
    const char* text = std::getenv("OSTRIVAN_SDL_FAIL");
    std::vector<virtual_display::FailureRule> rules;
    if (text != nullptr && text[0] != '\0' && !virtual_display::ParseFailureList("OSTRIVAN_SDL_FAIL", text, &rules, error)) {
        return false;
    }
    g_failures = virtual_display::FailureInjection(std::move(rules));
    return true;
}

void SetStartHints() {
    // SIGINT and SIGTERM become SDL_QUIT, so a signal runs the tool's ordinary close path.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    // Closing one window is a close of that window, not of the program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SDL switches the screensaver off by default; the tool decides that itself.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A click that activates a window still counts as a click, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // On Wayland, SDL 2.26 through libdecor crashes in its configure handler soon after a window
    // goes full screen (seen on weston, with SDL's renderer as with our own buffers); without it,
    // SDL uses xdg-shell directly, and the compositor decorates where it offers to.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    KeepWindowSurfacesInSoftware();
}

// Whether a Wayland compositor could be found at all: libwayland looks for it in
// XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a full path.
bool WaylandFindable() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (display == nullptr || display[0] == '\0') {
        return false;
    }
    return display[0] == '/' || (runtimeDir != nullptr && runtimeDir[0] != '\0');
}

// Asks SDL for the drivers the session calls for; false (with the reason kept) when none of the
// drivers the user named can start.
bool ChooseVideoDrivers() {
    const DriverChoice choice = ChooseDrivers(std::getenv("SDL_VIDEODRIVER"), WaylandFindable(), CheckWaylandSeat);
    if (!choice.note.empty()) {
        std::fprintf(stderr, "ostrivan: %s\n", choice.note.c_str());
        std::fflush(stderr);
    }
    if (choice.noneLeft) {
        g_video.noDisplayReason = FailureText(BackendFailure::NoDisplay, choice.note);
        return false;
    }
    if (!choice.drivers.empty()) {
        // SDL reads SDL_VIDEODRIVER as this hint: only an override replaces the user's own.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.drivers.c_str(),
                                choice.override ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
    }
    return true;
}

bool Init(std::string* error) {
    g_video = VideoState{};
    if (!ReadInjectedFailures(error)) {
        return false;
    }
    const char* xPresent = std::getenv("OSTRIVAN_X_PRESENT");
    if (xPresent != nullptr && *xPresent != '\0' && std::strcmp(xPresent, "on") != 0 &&
        std::strcmp(xPresent, "off") != 0) {
        *error = "OSTRIVAN_X_PRESENT: expected on or off, got " + QuotedValue(xPresent);
        return false;
    }
    SetStartHints();
    if (!ChooseVideoDrivers()) {
        return true;
    }
    // No display is not a settings error: the backend starts without one and HasDisplay says so,
    // so Direct3DCreate9 fails and message boxes fall back to standard error.
    HandleXErrors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        g_video.noDisplayReason = FailureText(BackendFailure::VideoNotStarted, SDL_GetError());
        return true;
    }
    // SDL falls back to these drivers silently when DISPLAY is unset or dead; they show nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        g_video.noDisplayReason = FailureText(BackendFailure::NoRealVideoDriver, driver != nullptr ? driver : "unknown");
        SDL_Quit();
        return true;
    }
    // Before anything shows: a second program on one display would switch its mode under the
    // first, and neither could tell which mode to give back.
    if ((std::strcmp(driver, "x11") == 0 && !ClaimXDisplay(error)) ||
        (std::strcmp(driver, "wayland") == 0 && !ClaimWaylandDisplay(error))) {
        SDL_Quit();
        return false;
    }
    // X events reach us too, so that a window another client destroyed is seen to close.
    if (std::strcmp(driver, "x11") == 0) {
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    g_video.up = true;
    g_video.noDisplayReason.clear();
    InstallHangupHandler();
    return true;
}

void Shutdown() {
    if (g_video.up) {
        CloseOutput();
        CloseDialogWindow();
        SDL_ShowCursor(SDL_ENABLE);
        SDL_EnableScreenSaver();
        ResetEvents();
        SDL_Quit();
        ReleaseXDisplay();
        ReleaseWaylandDisplay();
    }
    g_video = VideoState{};
    g_failures = virtual_display::FailureInjection{};
}

std::uint64_t NowMicroseconds() { return MonotonicNs() / 1000; }

bool HasDisplay() { return g_video.up; }

void SetCursorVisible(bool visible) {
    if (g_video.up) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

void SetScreensaverInhibited(bool inhibited) {
    if (g_video.up) {
        inhibited ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
    }
}

void SetTextInputEnabled(bool enabled) {
    if (g_video.up) {
        enabled ? SDL_StartTextInput() : SDL_StopTextInput();
    }
}

bool ShouldFail(const char* callName) { return g_failures.ShouldFail(callName != nullptr ? callName : ""); }

// Nothing the SDL display does ends a run with a failure of its own.
int RunFailureExitCode() { return 0; }

const Backend kSdlBackend = {.name = "sdl", OSTRIVAN_BACKEND_CALLS(OSTRIVAN_BACKEND_CALL)};

}  // namespace

// Variables only the virtual display reads. Set on a real display they change nothing, which a
// user who set them would not guess: said once, when the run shows its first window (a start
// refused for another reason says only that reason).
void WarnAboutHeadlessVariables() {
    static bool warned = false;
    if (warned) {
        return;
    }
    warned = true;
    std::string named;
    for (const char* name : {"OSTRIVAN_VIRTUAL_MODES", "OSTRIVAN_VIRTUAL_DESKTOP", "OSTRIVAN_VIRTUAL_CLOCK",
                             "OSTRIVAN_VIRTUAL_FRAMES", "OSTRIVAN_SCRIPT", "OSTRIVAN_CAPTURE",
                             "OSTRIVAN_CAPTURE_FRAMES", "OSTRIVAN_VIRTUAL_FAIL"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            named += (named.empty() ? "" : ", ") + std::string(name);
        }
    }
    if (!named.empty()) {
        PrintErrorLine(named + ": read only by the headless display (OSTRIVAN_PLATFORM=virtual); ignored here");
    }
}

bool DisplayAvailable() { return g_video.up; }

const std::string& NoDisplayReason() { return g_video.noDisplayReason; }

std::uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace platform::sdl

namespace platform {

const Backend& SdlBackend() { return sdl::kSdlBackend; }

}  // namespace platform

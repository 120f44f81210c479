// The backend contract: the one record through which the platform core
// reaches a display. A backend only reports modes, opens outputs, presents
// pixels, delivers input, shows message boxes and keeps the clock; every
// Windows semantic lives in the core, so the virtual backend exercises the
// same code a real display does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend_failure.h"
#include "platform/core/pixels.h"

namespace platform {

struct DisplayMode {
    unsigned width;
    unsigned height;
    unsigned refreshHz;  // 0 when unknown
};

// Which window an input event is for: the full-screen output of the device, or the modal dialog.
enum class EventTarget { Output, Dialog };

enum class EventKind {
    KeyDown,     // vk, alt, shift, repeat
    KeyUp,       // vk, alt, shift
    MouseDown,   // button, clicks, x, y (client pixels)
    MouseUp,     // button, x, y
    MouseMove,   // x, y
    MouseWheel,  // wheel, x, y (client pixels of the pointer)
    Activate,    // the application gained focus
    Deactivate,  // the application lost focus
    Close,       // the window's close button (or a signal asking the program to end)
};

struct InputEvent {
    EventKind kind = EventKind::KeyDown;
    EventTarget target = EventTarget::Output;
    unsigned vk = 0;   // Windows virtual-key code
    bool alt = false;
    bool shift = false;
    bool repeat = false;
    int button = 0;  // 0 left, 1 right
    int clicks = 1;  // 2 for the second press of a double click
    int x = 0;
    int y = 0;
    int wheel = 0;  // whole notches turned, positive away from the user (scrolling up)
};

// What the output can do at the moment (drives TestCooperativeLevel).
enum class OutputStatus {
    Ok,          // presenting
    Lost,        // minimised, deactivated, gone: cannot be taken back yet
    Restorable,  // can be taken back: Reset may reopen it
};

struct Backend {
    const char* name;
    // Whether the tool's debug output (OutputDebugStringA) always goes to standard error. On a
    // real display it is shown only when OSTRIVAN_DEBUG=1 asks for it, as on the tool's original
    // platform only a debugger sees it; headless runs always write it, and outside checks read it.
    bool debugOutputAlways = false;

    // Reads the environment and prepares the backend. Returns false with *error set for bad
    // settings (the caller prints it as one line and exits with code 2).
    bool (*Init)(std::string* error);
    void (*Shutdown)();

    // Microseconds on the backend's clock: CLOCK_MONOTONIC, or the virtual clock.
    std::uint64_t (*NowMicroseconds)();

    // False when no display can be reached (Direct3DCreate9 then returns null).
    bool (*HasDisplay)();
    // Every mode of the display, refresh variants included, in the display's own order.
    std::vector<DisplayMode> (*ListModes)();
    // The desktop's current mode; false when it cannot be read.
    bool (*GetDesktopMode)(DisplayMode* mode);
    // Whether OpenOutput can put the display in a mode of the program's choice (false where the
    // display server keeps the mode to itself, as a Wayland compositor does).
    bool (*ChoosesDisplayMode)();

    // Takes over the screen at the mode's size; false with *error set when it cannot (the
    // texts of BackendFailure).
    bool (*OpenOutput)(const DisplayMode& mode, std::string* error);
    void (*CloseOutput)();
    // Shows one frame and waits for the next retrace, or one refresh period where no retrace wait
    // exists. No pixels: nothing is shown (the device is lost or its Present failed) but the call
    // still waits and still counts as a presented frame.
    // `damage`: the disjoint boxes where the frame differs from the last one handed over (the
    // whole picture for a new output's first frame); outside them the pixels are the last frame's.
    // After a lost output (false returned, or reopened) the backend brings the whole picture.
    // Every call, shown or not, must be reported to the frame timing once: timing::FrameShown for
    // timing::CurrentPresent(), at once or when the display says (the timing log waits for it).
    // Returns false when the output is lost.
    bool (*PresentOutput)(const PixelView& frame, const std::vector<PixelBox>& damage);
    OutputStatus (*QueryOutput)();
    // Takes the output back after a loss; false when it cannot yet.
    bool (*ReopenOutput)();

    // The modal dialog's window: a client area of the given size, titled, centred on the screen;
    // false with *error set (the texts of BackendFailure) when it cannot be opened.
    bool (*OpenDialogWindow)(int width, int height, const char* title, std::string* error);
    // Shows the dialog's client picture.
    void (*ShowDialogPicture)(const PixelView& picture);
    void (*CloseDialogWindow)();

    // Takes the next input event without waiting; false when none is ready.
    bool (*PollEvent)(InputEvent* event);
    // Blocks until PollEvent has an event to give.
    void (*WaitForEvent)();
    // Blocks until PollEvent has an event to give or NowMicroseconds reaches the deadline, which
    // ever comes first: how a timer wakes a waiting program.
    void (*WaitForEventUntil)(std::uint64_t deadlineMicroseconds);

    // Shows a message box and returns when it is closed; returns IDOK.
    int (*ShowMessageBox)(const char* caption, const char* text, unsigned type);
    void (*SetCursorVisible)(bool visible);
    void (*SetScreensaverInhibited)(bool inhibited);
    void (*SetTextInputEnabled)(bool enabled);

    // Counts a call of the named Windows service and says whether it must fail now
    // (injected failures: OSTRIVAN_VIRTUAL_FAIL on the virtual display, OSTRIVAN_SDL_FAIL on a real one).
    bool (*ShouldFail)(const char* callName);

    // 0 when the run went as it should; otherwise the exit code the process must end with,
    // whatever the program returns (kExitWriteFailed: a file the run had to write could not be
    // written, and the run was stopped).
    int (*RunFailureExitCode)();
};

// X(call) for every call of a Backend, in their order: a backend fills its record from functions
// of these names (OSTRIVAN_BACKEND_CALL), so none can be left out.
#define OSTRIVAN_BACKEND_CALLS(X)                                                                                      \
    X(Init) X(Shutdown) X(NowMicroseconds) X(HasDisplay) X(ListModes) X(GetDesktopMode) X(ChoosesDisplayMode)          \
    X(OpenOutput) X(CloseOutput) X(PresentOutput) X(QueryOutput) X(ReopenOutput) X(OpenDialogWindow)                   \
    X(ShowDialogPicture) X(CloseDialogWindow) X(PollEvent) X(WaitForEvent) X(WaitForEventUntil) X(ShowMessageBox)      \
    X(SetCursorVisible) X(SetScreensaverInhibited) X(SetTextInputEnabled) X(ShouldFail) X(RunFailureExitCode)
#define OSTRIVAN_BACKEND_CALL(call) .call = call,

// The backend chosen by OSTRIVAN_PLATFORM ("sdl", the default, or "virtual"). The first call
// chooses and initialises it; bad settings print one line to standard error and exit with code 2.
const Backend& CurrentBackend();

// Whether OSTRIVAN_DEBUG=1 asks for the tool's debug output on a real display.
bool DebugOutputRequested();

// Ends the run at once when the display itself went away (the X server ended, or closed the
// program's connection) or refused the run: one line on standard error with the reason (its
// detail in its place), the timing log written to its end and its summary, and exit code
// kExitDisplayLost. Nothing of the display is touched any more.
[[noreturn]] void EndRunOnLostDisplay(BackendFailure failure, std::string_view detail = {});

// Refuses the run before its output opens, as a bad option is refused: one line on standard
// error, the backend shut down, exit code kExitBadSettings.
[[noreturn]] void StopRunRefused(const std::string& line);

// Chooses and initialises the backend now (called first thing by main), so bad settings stop the
// program before anything else runs.
void StartPlatform();

}  // namespace platform

// Every way a backend fails to find a display, open or keep its output or dialog window, or use
// the display's own presentation path, named once. The text a person reads for each is written in
// one table (backend_failure.cpp), so one failure always reads the same wherever it happens.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class BackendFailure {
    // No display to use.
    BackendNotStarted,   // the backend was asked before it started
    NoDisplay,           // detail: why no video driver was left
    VideoNotStarted,     // detail: SDL's error
    NoRealVideoDriver,   // detail: the driver SDL fell back to (offscreen, dummy)
    DisplayTaken,        // detail: the display's name, quoted
    // The display went away under a run.
    XServerGone,
    CompositorGone,
    // Opening the output or the dialog window.
    OutputSizeImpossible,
    OutputNeedsSize,
    DisplayLost,
    DisplayBoundsUnreadable,  // detail: SDL's error
    OutputWindowNotCreated,   // detail: SDL's error
    NoModeOfSize,             // detail: "WIDTHxHEIGHT"
    ModeSwitchRefused,        // detail: SDL's error
    FullScreenRefused,        // detail: SDL's error
    RendererNotCreated,       // detail: SDL's error
    DialogNeedsSize,
    DialogWindowNotCreated,   // detail: SDL's error
    // Why the display's own presentation path is not used (SDL's renderer presents instead).
    XPresentSwitchedOff,
    NotAnXServer,
    XWindowUnreadable,
    XWindowNotXrgb,  // detail: the window's depth, bits per pixel and visual class
    XPixmapTooSmall,
    XServerUnreachable,
    NoPresentExtension,
    PresentSilent,
    PresentEventsRefused,
    NoWaylandSurface,
    WaylandPoolTooSmall,
    WaylandBufferTooSmall,
    SharedMemoryNotMade,    // detail: errno's text
    SharedMemoryNotMapped,  // detail: errno's text
    WaylandQueueNotMade,
    CompositorSilent,
    NoPresentationFeedback,
    NoWaylandSharedMemory,
    NoPresentationClock,
};

// The failure's text, with the detail where the failure has a place for one (SDL's error, the
// mode's size, errno's text); a failure without such a place leaves the detail out.
std::string FailureText(BackendFailure failure, std::string_view detail = {});

}  // namespace platform

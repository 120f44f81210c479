// Every way a backend fails to find a display, open its output or dialog window, keep the
// display, or use the display's own presentation path, named once with the text a person reads
// for it: the one list below. One failure always reads the same wherever it happens. "{}" marks
// where a failure's detail goes (SDL's error, the mode's size, errno's text).
#pragma once

#include <string>
#include <string_view>

// X(name, text) for every failure.
#define OSTRIVAN_BACKEND_FAILURES(X)                                                                                   \
    /* No display to use. */                                                                                          \
    X(BackendNotStarted, "the display backend has not started")                                                       \
    X(NoDisplay, "no display: {}")                                                                                    \
    X(VideoNotStarted, "SDL could not start its video: {}")                                                           \
    X(NoRealVideoDriver, "no display: SDL chose the '{}' video driver")                                               \
    X(DisplayTaken,                                                                                                   \
      "another Ostrivan already runs on display {}: one program at a time can switch a display's mode and restore it") \
    X(WaylandDisplayTaken,                                                                                            \
      "another Ostrivan already runs on the Wayland display {}: one program at a time can hold a display's output")   \
    /* The display went away under a run. */                                                                          \
    X(XServerGone, "the X server went away")                                                                          \
    X(XConnectionClosed, "the X server closed the program's connection (the server runs on)")                         \
    X(XConnectionClosedModeRestored,                                                                                  \
      "the X server closed the program's connection (the server runs on); the desktop's mode is restored")            \
    X(XConnectionClosedModeKept,                                                                                      \
      "the X server closed the program's connection (the server runs on); the desktop's mode could not be restored "  \
      "(xrandr sets it)")                                                                                             \
    X(CompositorGone, "the Wayland compositor went away")                                                             \
    X(XRequestRefused, "the X server refused a request of the program's ({})")                                       \
    /* Opening the output or the dialog window. */                                                                    \
    X(OutputSizeImpossible, "the output needs a size the display can have")                                           \
    X(OutputNeedsSize, "the output needs a size")                                                                     \
    X(DisplayLost, "the display is lost")                                                                             \
    X(DisplayBoundsUnreadable, "cannot read the display's bounds: {}")                                                \
    X(OutputWindowNotCreated, "cannot create the output window: {}")                                                  \
    X(NoModeOfSize, "the display has no {} mode")                                                                     \
    X(ModeSwitchRefused, "cannot switch the display to the output's mode: {}")                                        \
    X(FullScreenRefused, "cannot make the output full screen: {}")                                                    \
    X(RendererNotCreated, "cannot create a renderer for the output: {}")                                              \
    X(DialogNeedsSize, "the dialog window needs a size")                                                              \
    X(DialogWindowNotCreated, "cannot create the dialog window: {}")                                                  \
    /* Why the display's own presentation path is not used (SDL's renderer presents instead). */                      \
    X(XPresentSwitchedOff, "OSTRIVAN_X_PRESENT=off")                                                                  \
    X(NotAnXServer, "the display is not an X server")                                                                 \
    X(XWindowUnreadable, "the output's X window cannot be read")                                                      \
    X(XWindowNotXrgb, "the output's X window is not 24-bit true colour in 32-bit pixels ({})")                        \
    X(XPixmapTooSmall, "the output's size does not fit an X pixmap")                                                  \
    X(XServerUnreachable, "cannot reach the X server")                                                                \
    X(NoPresentExtension, "the X server has no Present extension")                                                    \
    X(PresentSilent, "the X server's Present extension does not answer")                                             \
    X(PresentEventsRefused, "the X server refused Present events for the output's window")                            \
    X(NoWaylandSurface, "the output window has no Wayland surface")                                                   \
    X(WaylandPoolTooSmall, "the output's size does not fit a Wayland shared-memory pool")                             \
    X(WaylandBufferTooSmall, "the output's size does not fit a Wayland buffer")                                       \
    X(SharedMemoryNotMade, "cannot make shared memory for the frames: {}")                                            \
    X(SharedMemoryNotMapped, "cannot map shared memory for the frames: {}")                                           \
    X(WaylandQueueNotMade, "cannot make an event queue on the compositor connection")                                 \
    X(CompositorSilent, "the Wayland compositor does not answer")                                                     \
    X(NoPresentationFeedback, "the Wayland compositor offers no presentation feedback (wp_presentation)")             \
    X(NoWaylandSharedMemory, "the Wayland compositor offers no shared memory (wl_shm)")                               \
    X(NoPresentationClock, "the Wayland compositor did not say which clock its presentation times are in")

namespace platform {

// Each failure's underlying value is its position in OSTRIVAN_BACKEND_FAILURES, counted from 0:
// BackendNotStarted is 0, NoDisplay is 1, and so on. FailureText casts the value to std::size_t
// and uses it as the index into kFailureTexts, which is built from the same list. So the
// enumerator at position n always reads as the nth text. A value past the end of that table reads
// as "the display failed". A new failure is one new X entry in the list, and both its name and its
// text come from that entry.
enum class BackendFailure {
// X(name, text) becomes "name," and the text is dropped. backend_failure.cpp expands the list a
// second time, keeping only the text and dropping the name. Because both expansions walk one list
// in one order, an enumerator and its text cannot fall out of step. Inserting an entry shifts
// every later value and every later index together. The macro is #undef'd straight after use so
// the name is free for the next expansion.
#define OSTRIVAN_FAILURE_NAME(name, text) name,
    // FailureText replaces only the first "{}" in a text, and only when the text has one. For
    // example, NoModeOfSize with the detail "640x480" gives "the display has no 640x480 mode".
    // NoDisplay with an empty detail gives "no display: ". DisplayLost has no "{}", so any detail
    // passed with it is left out and the text is returned unchanged. The header says the detail is
    // SDL's error, the mode's size or errno's text.
    OSTRIVAN_BACKEND_FAILURES(OSTRIVAN_FAILURE_NAME)
#undef OSTRIVAN_FAILURE_NAME
};

// The failure's text with the detail where the text has a place for one; a failure without such a
// place leaves the detail out.
std::string FailureText(BackendFailure failure, std::string_view detail = {});

}  // namespace platform

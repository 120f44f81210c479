// FailureText: the one table of the backends' failure texts. "{}" marks where the detail goes.
#include "platform/core/backend_failure.h"

namespace platform {

namespace {

const char* Template(BackendFailure failure) {
    switch (failure) {
    case BackendFailure::BackendNotStarted:
        return "the display backend has not started";
    case BackendFailure::NoDisplay:
        return "no display: {}";
    case BackendFailure::VideoNotStarted:
        return "SDL could not start its video: {}";
    case BackendFailure::NoRealVideoDriver:
        return "no display: SDL chose the '{}' video driver";
    case BackendFailure::DisplayTaken:
        return "another Ostrivan already runs on display {}: one program at a time can switch a display's mode and "
               "restore it";
    case BackendFailure::XServerGone:
        return "the X server went away";
    case BackendFailure::CompositorGone:
        return "the Wayland compositor went away";
    case BackendFailure::OutputSizeImpossible:
        return "the output needs a size the display can have";
    case BackendFailure::OutputNeedsSize:
        return "the output needs a size";
    case BackendFailure::DisplayLost:
        return "the display is lost";
    case BackendFailure::DisplayBoundsUnreadable:
        return "cannot read the display's bounds: {}";
    case BackendFailure::OutputWindowNotCreated:
        return "cannot create the output window: {}";
    case BackendFailure::NoModeOfSize:
        return "the display has no {} mode";
    case BackendFailure::ModeSwitchRefused:
        return "cannot switch the display to the output's mode: {}";
    case BackendFailure::FullScreenRefused:
        return "cannot make the output full screen: {}";
    case BackendFailure::RendererNotCreated:
        return "cannot create a renderer for the output: {}";
    case BackendFailure::DialogNeedsSize:
        return "the dialog window needs a size";
    case BackendFailure::DialogWindowNotCreated:
        return "cannot create the dialog window: {}";
    case BackendFailure::XPresentSwitchedOff:
        return "OSTRIVAN_X_PRESENT=off";
    case BackendFailure::NotAnXServer:
        return "the display is not an X server";
    case BackendFailure::XWindowUnreadable:
        return "the output's X window cannot be read";
    case BackendFailure::XWindowNotXrgb:
        return "the output's X window is not 24-bit true colour in 32-bit pixels ({})";
    case BackendFailure::XPixmapTooSmall:
        return "the output's size does not fit an X pixmap";
    case BackendFailure::XServerUnreachable:
        return "cannot reach the X server";
    case BackendFailure::NoPresentExtension:
        return "the X server has no Present extension";
    case BackendFailure::PresentSilent:
        return "the X server's Present extension does not answer";
    case BackendFailure::PresentEventsRefused:
        return "the X server refused Present events for the output's window";
    case BackendFailure::NoWaylandSurface:
        return "the output window has no Wayland surface";
    case BackendFailure::WaylandPoolTooSmall:
        return "the output's size does not fit a Wayland shared-memory pool";
    case BackendFailure::WaylandBufferTooSmall:
        return "the output's size does not fit a Wayland buffer";
    case BackendFailure::SharedMemoryNotMade:
        return "cannot make shared memory for the frames: {}";
    case BackendFailure::SharedMemoryNotMapped:
        return "cannot map shared memory for the frames: {}";
    case BackendFailure::WaylandQueueNotMade:
        return "cannot make an event queue on the compositor connection";
    case BackendFailure::CompositorSilent:
        return "the Wayland compositor does not answer";
    case BackendFailure::NoPresentationFeedback:
        return "the Wayland compositor offers no presentation feedback (wp_presentation)";
    case BackendFailure::NoWaylandSharedMemory:
        return "the Wayland compositor offers no shared memory (wl_shm)";
    case BackendFailure::NoPresentationClock:
        return "the Wayland compositor did not say which clock its presentation times are in";
    }
    return "the display failed";  // only for a value outside the list
}

}  // namespace

std::string FailureText(BackendFailure failure, std::string_view detail) {
    std::string text = Template(failure);
    const std::size_t at = text.find("{}");
    if (at != std::string::npos) {
        text.replace(at, 2, detail);
    }
    return text;
}

}  // namespace platform

// The SDL backend and the X server as a whole: one Ostrivan per display, and the end of a run
// whose X server went away. Kept apart from the other files: Xlib's macros (None, Bool, Status)
// would leak into them.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <string>

#include "platform/core/error_line.h"
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

namespace {

// Owned by ClaimXDisplay and ReleaseXDisplay: our own connection, whose window holds the claim for
// as long as it stays open. The server drops the claim when the connection closes, however the
// process ends, so a crashed run never leaves a display claimed.
Display* g_claim = nullptr;

// Xlib calls this when the connection breaks (the server ended or was killed) and ends the process
// after it returns; so it never returns: the run is ended here, its log and summary written.
int OnXConnectionLost(Display*) { EndRunOnLostDisplay(BackendFailure::XServerGone); }

// Xlib's own handler, which prints the error and ends the process with exit code 1.
XErrorHandler g_xlibErrorHandler = nullptr;

// SDL wakes its event wait by sending an event to one of its windows over a connection of its
// own; a wakeup still on its way when the window is destroyed comes back as BadWindow, which Xlib
// delivers as late as SDL closing that connection at exit, and its default handler would turn a
// clean close into exit code 1. Nothing is lost with that event, so it is passed over; every
// other error still ends the run as Xlib would.
int OnXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return g_xlibErrorHandler != nullptr ? g_xlibErrorHandler(display, error) : 0;
}

}  // namespace

void IgnoreStrayXErrors() {
    XErrorHandler previous = XSetErrorHandler(OnXError);
    if (previous != OnXError) {
        g_xlibErrorHandler = previous;
    }
}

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

void ReleaseXDisplay() {
    if (g_claim != nullptr) {
        XCloseDisplay(g_claim);
    }
    g_claim = nullptr;
}

}  // namespace platform::sdl

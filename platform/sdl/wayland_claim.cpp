// One Ostrivan per Wayland compositor. A Wayland client cannot switch a mode, but two full-screen
// outputs on one compositor's output would take turns on the screen, and the compositor would hold
// back the frame callbacks of the one not shown: neither run would measure the display. So the
// second program is refused, as on X, by a lock beside the compositor's socket: the kernel drops
// it when the process ends, however it ends, so a crashed run never leaves the compositor claimed.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/core/backend_failure.h"
#include "platform/core/error_line.h"
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

namespace {

// Owned by ClaimWaylandDisplay and ReleaseWaylandDisplay: the open lock file, -1 when none is held.
int g_lock = -1;

// The lock's path for the compositor WAYLAND_DISPLAY names, as libwayland finds its socket: a
// name in XDG_RUNTIME_DIR (wayland-0 when unset) or a full path. Empty when there is no folder.
std::string LockPath(std::string* shown) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    std::string socket = display != nullptr && display[0] != '\0' ? display : "wayland-0";
    *shown = socket;
    if (socket[0] != '/') {
        const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
        if (runtimeDir == nullptr || runtimeDir[0] == '\0') {
            return {};
        }
        socket = std::string(runtimeDir) + "/" + socket;
    }
    const std::size_t slash = socket.rfind('/');
    return socket.substr(0, slash + 1) + "ostrivan-" + socket.substr(slash + 1) + ".lock";
}

}  // namespace

bool ClaimWaylandDisplay(std::string* error) {
    ReleaseWaylandDisplay();
    std::string shown;
    const std::string path = LockPath(&shown);
    if (path.empty()) {
        return true;  // SDL found the compositor some other way; nothing to claim on
    }
    const int lock = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0) {
        return true;  // a folder we cannot write: run unclaimed rather than not at all
    }
    if (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        close(lock);
        if (taken) {
            *error = FailureText(BackendFailure::WaylandDisplayTaken, QuotedValue(shown));
            return false;
        }
        return true;
    }
    g_lock = lock;
    return true;
}

void ReleaseWaylandDisplay() {
    if (g_lock >= 0) {
        close(g_lock);  // the file stays: removing it could split a later pair of programs between two files
    }
    g_lock = -1;
}

}  // namespace platform::sdl

// Whether a Wayland compositor can take SDL's Wayland driver: asked of the
// compositor's registry with libwayland-client before SDL is started, since
// SDL 2.26 crashes inside SDL_Init on a compositor that offers no input seat
// (wl_seat), where a program ought to go on through X11 instead.
//
// [X] the compositor named by WAYLAND_DISPLAY (in XDG_RUNTIME_DIR, or a full path)
// [X] one connection, one registry round trip, disconnected again
// [ ] seats that appear later (a seat plugged in after start): SDL would handle those itself
#pragma once

#include <string>

namespace platform::sdl {

enum class WaylandSeat {
    NoCompositor,  // no compositor answered at WAYLAND_DISPLAY
    NoSeat,        // a compositor answered, but offers no wl_seat
    Seat,          // a compositor with at least one wl_seat
};

// Connects to the compositor, lists its globals and disconnects. Never fails: a compositor that
// cannot be reached is NoCompositor.
WaylandSeat CheckWaylandSeat();

// Which of SDL's video drivers to ask for, in order, and what to say about the choice.
struct DriverChoice {
    std::string drivers;   // for SDL_HINT_VIDEODRIVER; empty: leave the choice as it is
    bool override = false; // the user's own SDL_VIDEODRIVER had to be changed
    bool noneLeft = false; // the user named only drivers that cannot start: SDL is not started
    std::string note;      // a line for standard error when the choice needs explaining; else empty
};

// The drivers for a session. `userDrivers` is SDL_VIDEODRIVER as the user set it (null or empty:
// not set); `waylandFindable` whether WAYLAND_DISPLAY can name a compositor at all; `seat` what
// the compositor offers (asked only when it matters). Native Wayland comes first on a Wayland
// session and X11 (Xwayland) after it; a compositor without a seat is never offered to SDL, not
// even when the user named it, since SDL would crash there.
DriverChoice ChooseDrivers(const char* userDrivers, bool waylandFindable, WaylandSeat (*checkSeat)());

}  // namespace platform::sdl

// The choice of SDL's video drivers on a session: native Wayland first where the
// compositor has a seat, X11 (Xwayland) where it has none, the user's own choice
// kept except for a Wayland that would crash SDL.
#include <gtest/gtest.h>

#include "platform/sdl/wayland_seat.h"

namespace platform::sdl {
namespace {

int g_seatChecks = 0;
WaylandSeat g_seat = WaylandSeat::Seat;
WaylandSeat FakeSeat() {
    ++g_seatChecks;
    return g_seat;
}

TEST(WaylandSeat, ChoosesTheDriversForTheSession) {
    struct Case {
        const char* user;
        bool findable;
        WaylandSeat seat;
        const char* drivers;
        bool override;
        bool noneLeft;
        bool note;
        int checks;
    };
    const Case cases[] = {
        // No compositor to find: X11, and the compositor is never asked.
        {nullptr, false, WaylandSeat::Seat, "x11,kmsdrm", false, false, false, 0},
        {"", false, WaylandSeat::Seat, "x11,kmsdrm", false, false, false, 0},
        // A Wayland session: native first, X11 behind it for a compositor SDL cannot use.
        {nullptr, true, WaylandSeat::Seat, "wayland,x11,kmsdrm", false, false, false, 1},
        // No seat: SDL 2.26 would crash in SDL_Init, so X11, said on standard error.
        {nullptr, true, WaylandSeat::NoSeat, "x11,kmsdrm", false, false, true, 1},
        {nullptr, true, WaylandSeat::NoCompositor, "x11,kmsdrm", false, false, false, 1},
        // The user's choice stands where it is safe, and is not even checked without Wayland in it.
        {"x11", true, WaylandSeat::NoSeat, "", false, false, false, 0},
        {"wayland", true, WaylandSeat::Seat, "", false, false, false, 1},
        {"wayland,x11", true, WaylandSeat::NoCompositor, "", false, false, false, 1},
        // ... but a seatless Wayland is taken out of it, and with nothing left, nothing starts.
        {"wayland,x11", true, WaylandSeat::NoSeat, "x11", true, false, true, 1},
        {"wayland", true, WaylandSeat::NoSeat, "", true, true, true, 1},
    };
    for (const Case& c : cases) {
        g_seatChecks = 0;
        g_seat = c.seat;
        const DriverChoice choice = ChooseDrivers(c.user, c.findable, FakeSeat);
        const std::string what = std::string(c.user != nullptr ? c.user : "(unset)") + (c.findable ? " findable" : "");
        EXPECT_EQ(choice.drivers, c.drivers) << what;
        EXPECT_EQ(choice.override, c.override) << what;
        EXPECT_EQ(choice.noneLeft, c.noneLeft) << what;
        EXPECT_EQ(!choice.note.empty(), c.note) << what << ": " << choice.note;
        EXPECT_EQ(g_seatChecks, c.checks) << what;
    }
}

TEST(WaylandSeat, NoCompositorWhereNoneListens) {
    // A socket name nobody listens on: the check answers instead of failing or waiting.
    ::setenv("WAYLAND_DISPLAY", "/nonexistent/ostrivan-test-wayland", 1);
    EXPECT_EQ(CheckWaylandSeat(), WaylandSeat::NoCompositor);
    ::unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace platform::sdl

// The seat check and the choice of SDL's video drivers that rests on it.
#include "platform/sdl/wayland_seat.h"

#include <wayland-client.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace platform::sdl {

namespace {

void OnGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) {
        *static_cast<bool*>(data) = true;
    }
}

void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> names;
    std::stringstream stream(text);
    std::string name;
    while (std::getline(stream, name, ',')) {
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

std::string JoinList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

}  // namespace

WaylandSeat CheckWaylandSeat() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return WaylandSeat::NoCompositor;
    }
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &seat);
    // One round trip brings every global the compositor has at this moment.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        return WaylandSeat::NoCompositor;
    }
    return seat ? WaylandSeat::Seat : WaylandSeat::NoSeat;
}

DriverChoice ChooseDrivers(const char* userDrivers, bool waylandFindable, WaylandSeat (*checkSeat)()) {
    DriverChoice choice;
    static const char kNoSeat[] = "the Wayland compositor offers no input seat (wl_seat), where SDL cannot start";
    if (userDrivers != nullptr && userDrivers[0] != '\0') {
        // The user's choice stands, except for a Wayland that would crash SDL.
        std::vector<std::string> names = SplitList(userDrivers);
        std::vector<std::string> kept;
        for (const std::string& name : names) {
            if (name != "wayland") {
                kept.push_back(name);
            }
        }
        if (kept.size() == names.size() || checkSeat() != WaylandSeat::NoSeat) {
            return choice;
        }
        choice.override = true;
        choice.drivers = JoinList(kept);
        choice.noneLeft = kept.empty();
        choice.note = std::string(kNoSeat) + (kept.empty() ? "" : ": using " + choice.drivers + " instead");
        return choice;
    }
    // Without a compositor to find, libwayland would only print a complaint on standard error.
    // offscreen and dummy are never asked for: they show nothing.
    if (!waylandFindable) {
        choice.drivers = "x11,kmsdrm";
        return choice;
    }
    switch (checkSeat()) {
    case WaylandSeat::Seat:
        choice.drivers = "wayland,x11,kmsdrm";
        break;
    case WaylandSeat::NoSeat:
        choice.drivers = "x11,kmsdrm";
        choice.note = std::string(kNoSeat) + ": using X11 (Xwayland) instead";
        break;
    case WaylandSeat::NoCompositor:
        choice.drivers = "x11,kmsdrm";
        break;
    }
    return choice;
}

}  // namespace platform::sdl

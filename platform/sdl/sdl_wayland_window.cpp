// The Wayland surface behind an SDL window. Kept apart, as the X window is:
// SDL_syswm.h brings in every windowing system's headers.
#include <SDL_syswm.h>
#include <wayland-client.h>

#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

bool WaylandSurfaceOf(SDL_Window* window, wl_display** display, wl_surface** surface) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
        return false;
    }
    *display = info.info.wl.display;
    *surface = info.info.wl.surface;
    return *display != nullptr && *surface != nullptr;
}

bool WaylandConnectionLost() {
    SDL_Window* window = SDL_GetWindowFromID(OutputWindowId());
    if (window == nullptr) {
        window = SDL_GetWindowFromID(DialogWindowId());
    }
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    return WaylandSurfaceOf(window, &display, &surface) && wl_display_get_error(display) != 0;
}

}  // namespace platform::sdl

// The X window behind an SDL window. Kept apart: SDL_syswm.h brings in Xlib,
// whose macros (None, Bool, Status, True, False) would leak into other files.
#include <SDL_syswm.h>

#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

std::uint32_t XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return static_cast<std::uint32_t>(info.info.x11.window);
}

}  // namespace platform::sdl

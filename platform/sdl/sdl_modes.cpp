// The display's modes as the adapter offers them: every mode of display 0,
// and with two or more displays the bounding size of the whole desktop, so the
// span layouts can cover every display with one output.
#include "platform/sdl/sdl_internal.h"

#include <cstring>

namespace platform::sdl {

namespace {

constexpr int kMainDisplay = 0;

// A refresh rate of zero or less, SDL's way of saying the rate is unknown, becomes 0; width and
// height are cast as given, so callers pass only positive sizes.
DisplayMode FromSdl(const SDL_DisplayMode& mode) {
    return DisplayMode{static_cast<unsigned>(mode.w), static_cast<unsigned>(mode.h),
                       static_cast<unsigned>(mode.refresh_rate > 0 ? mode.refresh_rate : 0)};
}

}  // namespace

// Any display whose bounds SDL cannot read makes the answer false, and *bounds is left untouched.
// For example, two 1920x1080 displays side by side give {0, 0, 3840, 1080}.
bool DesktopBounds(SDL_Rect* bounds) {
    const int displays = SDL_GetNumVideoDisplays();
    if (displays < 1) {
        return false;
    }
    SDL_Rect all{};
    for (int i = 0; i < displays; ++i) {
        SDL_Rect one{};
        if (SDL_GetDisplayBounds(i, &one) != 0) {
            return false;
        }
        // The first display seeds the union; starting from the empty rect would pull the origin
        // in.
        if (i == 0) {
            all = one;
        } else {
            SDL_UnionRect(&all, &one, &all);
        }
    }
    *bounds = all;
    return true;
}

std::vector<DisplayMode> ListModes() {
    std::vector<DisplayMode> modes;
    if (!DisplayAvailable()) {
        return modes;
    }
    // On error SDL returns a negative count, and the loop then adds nothing.
    const int count = SDL_GetNumDisplayModes(kMainDisplay);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(kMainDisplay, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            modes.push_back(FromSdl(mode));
        }
    }
    SDL_Rect desktop{}, main{};
    DisplayMode current{};
    // The span mode is added only when the desktop is larger than display 0, and it takes the
    // desktop mode's refresh rate.
    if (SDL_GetNumVideoDisplays() >= 2 && DesktopBounds(&desktop) && SDL_GetDisplayBounds(kMainDisplay, &main) == 0 &&
        !SDL_RectEquals(&desktop, &main) && GetDesktopMode(&current)) {
        modes.push_back(DisplayMode{static_cast<unsigned>(desktop.w), static_cast<unsigned>(desktop.h), current.refreshHz});
    }
    return modes;
}

bool ChoosesDisplayMode() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null driver name counts as able to switch modes.
    return driver == nullptr || std::strcmp(driver, "wayland") != 0;
}

bool GetDesktopMode(DisplayMode* mode) {
    SDL_DisplayMode desktop{};
    if (!DisplayAvailable() || SDL_GetDesktopDisplayMode(kMainDisplay, &desktop) != 0 || desktop.w <= 0 || desktop.h <= 0) {
        return false;
    }
    *mode = FromSdl(desktop);
    return true;
}

}  // namespace platform::sdl

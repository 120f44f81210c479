// R5G6B5 pictures onto a window's own surface: SDL's window framebuffer, which
// on X is an image in shared memory put onto the window, with no renderer in
// between. A window that only shows pictures drawn elsewhere needs nothing
// more, and so neither OpenGL nor the LLVM it brings in for software drawing
// (about 80 MB) is ever loaded.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

void KeepWindowSurfacesInSoftware() {
    // Without this, SDL backs a window's surface with a texture of its best renderer, which on X
    // is OpenGL: the very load the surface is used to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

bool ShowOnWindowSurface(SDL_Window* window, const PixelView& picture, const std::vector<PixelBox>* damage) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format == nullptr) {
        return false;
    }
    if (picture.pixels == nullptr) {
        return SDL_UpdateWindowSurface(window) == 0;  // the surface still holds the last picture
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    const int w = std::clamp(picture.width, 0, surface->w);
    const int h = std::clamp(picture.height, 0, surface->h);
    const PixelBox drawn{0, 0, w, h};
    std::vector<PixelBox> boxes;
    if (damage == nullptr) {
        boxes.push_back(drawn);
    } else {
        for (const PixelBox& box : *damage) {
            boxes.push_back(BoxIntersection(box, drawn));
        }
    }
    std::erase_if(boxes, [](const PixelBox& box) { return box.Empty(); });
    bool shown = true;
    auto* target = static_cast<std::uint8_t*>(surface->pixels);
    std::vector<std::uint32_t> xrgb;
    for (const PixelBox& box : boxes) {
        if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
            // The usual X visual (depth 24 in 32-bit words): expanded straight into the image.
            ExpandBoxToXrgb(picture, box, reinterpret_cast<std::uint32_t*>(target), surface->pitch / 4);
            continue;
        }
        // Any other visual: our exact expansion first, then SDL only rearranges the channels.
        const int bw = box.right - box.left, bh = box.bottom - box.top;
        xrgb.resize(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh));
        ExpandToXrgb(picture.pixels + static_cast<std::ptrdiff_t>(box.top) * picture.pitch + box.left, bw, bh,
                     picture.pitch, xrgb.data(), bw);
        shown = SDL_ConvertPixels(bw, bh, SDL_PIXELFORMAT_RGB888, xrgb.data(), bw * 4, surface->format->format,
                                  target + static_cast<std::ptrdiff_t>(box.top) * surface->pitch +
                                      static_cast<std::ptrdiff_t>(box.left) * surface->format->BytesPerPixel,
                                  surface->pitch) == 0 &&
                shown;
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (damage != nullptr) {
        // Only the boxes that changed go to the window; the rest of it shows them already.
        std::vector<SDL_Rect> rects;
        for (const PixelBox& box : boxes) {
            rects.push_back(SDL_Rect{box.left, box.top, box.right - box.left, box.bottom - box.top});
        }
        return shown && (rects.empty() || SDL_UpdateWindowSurfaceRects(window, rects.data(),
                                                                       static_cast<int>(rects.size())) == 0);
    }
    // Whatever the picture does not cover (a window larger than it) is black, as a cleared renderer's.
    const std::uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    if (w < surface->w) {
        const SDL_Rect right{w, 0, surface->w - w, surface->h};
        SDL_FillRect(surface, &right, black);
    }
    if (h < surface->h) {
        const SDL_Rect below{0, h, w, surface->h - h};
        SDL_FillRect(surface, &below, black);
    }
    return shown && SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace platform::sdl

// R5G6B5 pictures into SDL textures. The expansion to 8-bit channels is done
// here by bit replication, not by SDL, whose conversion turns full green into
// 254: a test tool's white must be white.
#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/pixels.h"
#include "platform/sdl/sdl_internal.h"

namespace platform::sdl {

std::uint32_t XrgbWord(std::uint16_t pixel) {
    const Rgb8 c = ExpandR5G6B5(pixel);
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

namespace {

// Every R5G6B5 value expanded once to XRGB8888, so a frame costs one lookup a pixel.
using ExpansionTable = std::array<std::uint32_t, 65536>;

const ExpansionTable& Expansion() {
    static const ExpansionTable table = [] {
        ExpansionTable built{};
        for (std::size_t value = 0; value < built.size(); ++value) {
            built[value] = XrgbWord(static_cast<std::uint16_t>(value));
        }
        return built;
    }();
    return table;
}

#if defined(__SSE2__)
// Eight pixels by the same bit replication, in registers: no lookup waits on memory, which is what
// a frame's damage costs most where it is narrow and tall (a moving bar), each row of it new to
// the cache.
void ExpandEight(const std::uint16_t* source, std::uint32_t* target) {
    const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i r5 = _mm_srli_epi16(pixel, 11);
    const __m128i g6 = _mm_and_si128(_mm_srli_epi16(pixel, 5), _mm_set1_epi16(0x3f));
    const __m128i b5 = _mm_and_si128(pixel, _mm_set1_epi16(0x1f));
    const __m128i r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
    const __m128i g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
    const __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
    // Each pixel's low word is green and blue, its high word red: interleaved, they are XRGB.
    const __m128i greenBlue = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_unpacklo_epi16(greenBlue, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4), _mm_unpackhi_epi16(greenBlue, r));
}
#endif

}  // namespace

bool CreateRendererPicture(SDL_Window* window, std::uint32_t flags, RendererPicture* shown) {
    shown->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | flags);
    if (shown->renderer == nullptr) {
        shown->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | flags);
    }
    if (shown->renderer == nullptr) {
        return false;
    }
    SDL_SetRenderDrawColor(shown->renderer, 0, 0, 0, 255);
    SDL_RenderClear(shown->renderer);
    return true;
}

void DestroyRendererPicture(RendererPicture* shown) {
    if (shown->texture != nullptr) {
        SDL_DestroyTexture(shown->texture);
    }
    if (shown->renderer != nullptr) {
        SDL_DestroyRenderer(shown->renderer);
    }
    *shown = RendererPicture{};
}

bool ShowThroughRenderer(RendererPicture* shown, const PixelView& picture) {
    if (picture.pixels != nullptr && picture.width > 0 && picture.height > 0) {
        int w = 0, h = 0;
        if (shown->texture != nullptr && (SDL_QueryTexture(shown->texture, nullptr, nullptr, &w, &h) != 0 ||
                                          w != picture.width || h != picture.height)) {
            SDL_DestroyTexture(shown->texture);
            shown->texture = nullptr;
        }
        if (shown->texture == nullptr) {
            shown->texture = SDL_CreateTexture(shown->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                               picture.width, picture.height);
        }
        void* locked = nullptr;
        int lockedPitch = 0;
        if (shown->texture == nullptr || SDL_LockTexture(shown->texture, nullptr, &locked, &lockedPitch) != 0) {
            return false;
        }
        ExpandToXrgb(picture.pixels, picture.width, picture.height, picture.pitch, static_cast<std::uint32_t*>(locked),
                     lockedPitch / 4);
        SDL_UnlockTexture(shown->texture);
    }
    if (shown->texture != nullptr) {
        SDL_RenderCopy(shown->renderer, shown->texture, nullptr, nullptr);
        SDL_RenderPresent(shown->renderer);
    }
    return true;
}

void ExpandBoxToXrgb(const PixelView& frame, const PixelBox& box, std::uint32_t* target, int targetPitch) {
    ExpandToXrgb(frame.pixels + static_cast<std::ptrdiff_t>(box.top) * frame.pitch + box.left, box.right - box.left,
                 box.bottom - box.top, frame.pitch,
                 target + static_cast<std::ptrdiff_t>(box.top) * targetPitch + box.left, targetPitch);
}

void AddFrameDamage(DamageRegion* stale, const std::vector<PixelBox>& damage, const PixelBox& whole, bool sameSize) {
    if (!sameSize) {
        stale->Add(whole);
    }
    for (const PixelBox& box : damage) {
        stale->Add(BoxIntersection(box, whole));
    }
}

void ExpandToXrgb(const std::uint16_t* pixels, int width, int height, int pitch, std::uint32_t* target,
                  int targetPitch) {
    const ExpansionTable& expand = Expansion();
#if defined(__SSE2__)
    // A box narrower than the rows (a moving bar) meets new pages of the picture and the target on
    // every row, and the processor fetches ahead only within a page: the rows are asked for a few
    // rows early.
    constexpr int kRowsAhead = 8;
    const bool fetchAhead = width < targetPitch || width < pitch;
#endif
    for (int y = 0; y < height; ++y) {
        const std::uint16_t* source = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint32_t* row = target + static_cast<std::ptrdiff_t>(y) * targetPitch;
        int x = 0;
#if defined(__SSE2__)
        if (fetchAhead && y + kRowsAhead < height) {
            const char* ahead = reinterpret_cast<const char*>(row + static_cast<std::ptrdiff_t>(kRowsAhead) * targetPitch);
            for (int byte = 0; byte < width * 4; byte += 64) {
                _mm_prefetch(ahead + byte, _MM_HINT_T0);
            }
            const char* aheadSource = reinterpret_cast<const char*>(source + static_cast<std::ptrdiff_t>(kRowsAhead) * pitch);
            for (int byte = 0; byte < width * 2; byte += 64) {
                _mm_prefetch(aheadSource + byte, _MM_HINT_T0);
            }
        }
        for (; x + 8 <= width; x += 8) {
            ExpandEight(source + x, row + x);
        }
#endif
        for (; x < width; ++x) {
            row[x] = expand[source[x]];
        }
    }
}

}  // namespace platform::sdl

// Blending into R5G6B5 pixels: coverage blends in integer arithmetic, and glyphs drawn with them,
// clipped to a box the caller has already cut to the surface.
#pragma once

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/core/pixels.h"
#include "platform/gdi/font_cache.h"
#include "platform/gdi/surface_dc.h"

namespace platform::gdi {

// R5G6B5 spread so each channel has room to be multiplied by a weight of up to 32:
// green moves to bits 21..26, red and blue stay, leaving gaps above each.
constexpr std::uint32_t kSpreadMask = 0x07E0F81Fu;
inline std::uint32_t Spread(std::uint16_t pixel) { return (pixel | (static_cast<std::uint32_t>(pixel) << 16)) & kSpreadMask; }
inline std::uint16_t Unspread(std::uint32_t value) {
    return static_cast<std::uint16_t>((value & 0xF81Fu) | ((value >> 16) & 0x07E0u));
}

// One pixel weighted between the colour (spread) and what it holds. Exact for every weight from
// 0 (the pixel unchanged) to full (the colour): each channel becomes
// floor((colour * a + pixel * (full - a)) / full), and the spread keeps the channels apart.
inline std::uint16_t BlendPixel(std::uint16_t pixel, std::uint32_t a, std::uint32_t source) {
    const std::uint32_t mixed = (source * a + Spread(pixel) * (kGlyphAlphaFull - a)) >> 5;
    return Unspread(mixed & kSpreadMask);
}

inline void BlendPixels(std::uint16_t* pixel, const std::uint8_t* alpha, long long n, std::uint32_t source) {
    for (long long i = 0; i < n; ++i) {
        pixel[i] = BlendPixel(pixel[i], alpha[i], source);
    }
}

// BlendPixels eight at a time where the processor has 128-bit integer vectors: the same
// per-channel arithmetic in 16-bit lanes (the largest product, 63 * 32, fits), so the same pixels.
inline void BlendPixelsWide(std::uint16_t* pixel, const std::uint8_t* alpha, long long n, std::uint16_t colour) {
    long long i = 0;
#if defined(__SSE2__)
    const __m128i red = _mm_set1_epi16(static_cast<short>(colour >> 11));
    const __m128i green = _mm_set1_epi16(static_cast<short>((colour >> 5) & 63));
    const __m128i blue = _mm_set1_epi16(static_cast<short>(colour & 31));
    const __m128i full = _mm_set1_epi16(kGlyphAlphaFull);
    const __m128i low5 = _mm_set1_epi16(31), low6 = _mm_set1_epi16(63);
    for (; i + 8 <= n; i += 8) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + i));
        const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + i)),
                                            _mm_setzero_si128());
        const __m128i keep = _mm_sub_epi16(full, a);
        const __m128i r = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(red, a), _mm_mullo_epi16(_mm_srli_epi16(d, 11), keep)), 5);
        const __m128i g = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(green, a), _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(d, 5), low6), keep)),
            5);
        const __m128i b = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(blue, a), _mm_mullo_epi16(_mm_and_si128(d, low5), keep)), 5);
        const __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + i), out);
    }
#endif
    BlendPixels(pixel + i, alpha + i, n - i, Spread(colour));
}

// Draws a glyph with its top-left corner at (x, y), the colour weighted by its coverage.
// A weight of 0 leaves the pixel exactly as it was; full weight writes the colour exactly.
// Only the glyph's inked columns are visited: a row of many short runs is blended whole, eight
// pixels at a time; otherwise its solid runs are filled and its blended runs mixed. Returns the box
// the glyph may have drawn into (empty when none).
inline PixelBox BlendGlyph(const PixelTarget& target, const GlyphBitmap& glyph, long long x, long long y,
                           const PixelBox& clip, std::uint16_t colour) {
    const PixelBox box = BoxIntersection(clip, ClampedBox(x, y, x + glyph.width, y + glyph.rows));
    if (box.Empty() || glyph.rowInk.empty()) {
        return PixelBox{};
    }
    const std::uint32_t source = Spread(colour);
    // The glyph's visible columns.
    const long long first = box.left - x, end = box.right - x;
    for (long long row = box.top; row < box.bottom; ++row) {
        const auto r = static_cast<std::size_t>(row - y);
        const std::uint8_t* alpha = glyph.alpha.data() + r * static_cast<std::size_t>(glyph.width);
        const GlyphBitmap::RowInk& ink = glyph.rowInk[r];
        if (ink.blendWhole) {
            const long long from = std::max<long long>(ink.start, first);
            const long long to = std::min<long long>(ink.end, end);
            if (from < to) {
                BlendPixelsWide(PixelAt(target, x + from, row), alpha + from, to - from, colour);
            }
            continue;
        }
        for (std::uint32_t i = glyph.rowRuns[r]; i < glyph.rowRuns[r + 1]; ++i) {
            const GlyphRun& run = glyph.runs[i];
            const long long from = std::max<long long>(run.start, first);
            const long long to = std::min<long long>(run.start + run.length, end);
            if (from >= to) {
                continue;
            }
            std::uint16_t* pixel = PixelAt(target, x + from, row);
            if (!run.solid) {
                BlendPixels(pixel, alpha + from, to - from, source);
            } else if (to - from < 16) {
                std::fill(pixel, pixel + (to - from), colour);  // a stem: too short to be worth a call
            } else {
                FillPixels(pixel, static_cast<std::size_t>(to - from), colour);
            }
        }
    }
    return box;
}

}  // namespace platform::gdi

// The words every drawing shares: R5G6B5 pixels (from D3DCOLOR and COLORREF by rounding, back to
// 8-bit channels by bit replication, so a test tool's white stays white), a box of pixels
// (PixelBox) with its intersection, union and containment, the pixels drawn into (PixelTarget),
// and the solid fills every drawing goes through.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One channel from 8 bits to `bits` bits, rounded: (v * max + 127) / 255.
constexpr std::uint32_t NarrowChannel(std::uint32_t value, std::uint32_t maxValue) {
    return (value * maxValue + 127) / 255;
}

// D3DCOLOR 0xAARRGGBB to R5G6B5; alpha is ignored.
constexpr std::uint16_t D3DColorToR5G6B5(std::uint32_t colour) {
    const std::uint32_t r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
    return static_cast<std::uint16_t>((NarrowChannel(r, 31) << 11) | (NarrowChannel(g, 63) << 5) | NarrowChannel(b, 31));
}

// COLORREF 0x00BBGGRR to R5G6B5.
constexpr std::uint16_t ColorRefToR5G6B5(std::uint32_t colour) {
    const std::uint32_t r = colour & 0xff, g = (colour >> 8) & 0xff, b = (colour >> 16) & 0xff;
    return static_cast<std::uint16_t>((NarrowChannel(r, 31) << 11) | (NarrowChannel(g, 63) << 5) | NarrowChannel(b, 31));
}

struct Rgb8 {
    std::uint8_t r, g, b;
};

// R5G6B5 to 8-bit channels by bit replication.
constexpr Rgb8 ExpandR5G6B5(std::uint16_t pixel) {
    const std::uint32_t r5 = (pixel >> 11) & 0x1f, g6 = (pixel >> 5) & 0x3f, b5 = pixel & 0x1f;
    return Rgb8{static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2)), static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4)),
                static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2))};
}

// Pixels from (left, top) to (right, bottom), right and bottom exclusive.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool Empty() const { return left >= right || top >= bottom; }
    constexpr long long Area() const { return Empty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }
    constexpr bool operator==(const PixelBox&) const = default;
};

// Pixels only read: R5G6B5, `pitch` pixels from one row to the next; no pixels, no picture. The
// memory stays its owner's.
struct PixelView {
    const std::uint16_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// Pixels to draw into or read, laid out as a PixelView's.
struct PixelTarget {
    std::uint16_t* pixels;
    int width;
    int height;
    int pitch;
    constexpr operator PixelView() const { return PixelView{pixels, width, height, pitch}; }
};

// A copy of a picture with its rows packed, for keeping a picture whose pixels will not last.
struct PackedPicture {
    std::vector<std::uint16_t> pixels;
    int width = 0;
    int height = 0;
    void CopyFrom(const PixelView& picture);
    PixelView View() const { return PixelView{pixels.data(), width, height, width}; }
};

// Whether the boxes share a pixel.
constexpr bool BoxesMeet(const PixelBox& a, const PixelBox& b) {
    return !a.Empty() && !b.Empty() && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether every pixel of `inner` lies in `outer` (inner not empty).
constexpr bool BoxContains(const PixelBox& outer, const PixelBox& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The smallest box holding both (either may be empty).
constexpr PixelBox BoxUnion(const PixelBox& a, const PixelBox& b) {
    if (a.Empty()) {
        return b;
    }
    if (b.Empty()) {
        return a;
    }
    return PixelBox{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                    a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Their common pixels (empty when none).
constexpr PixelBox BoxIntersection(const PixelBox& a, const PixelBox& b) {
    const PixelBox both{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                        a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return both.Empty() ? PixelBox{} : both;
}

// A box from coordinates that may lie far outside any picture (a line of text placed off the
// screen, a glyph at the end of a very long line): each side clamped to what an int holds. No
// picture reaches that far, so the box meets every picture's boxes where the unclamped one would.
constexpr PixelBox ClampedBox(long long left, long long top, long long right, long long bottom) {
    const auto clamp = [](long long v) {
        return static_cast<int>(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v);
    };
    return PixelBox{clamp(left), clamp(top), clamp(right), clamp(bottom)};
}

// The whole target.
constexpr PixelBox TargetBox(const PixelTarget& target) { return PixelBox{0, 0, target.width, target.height}; }

// The pixel at (x, y), which lies inside the target.
inline std::uint16_t* PixelAt(const PixelTarget& target, long long x, long long y) {
    return target.pixels + y * target.pitch + x;
}

// FillPixels for runs long enough to be worth the C library's widest stores.
void FillLongRun(std::uint16_t* pixels, std::size_t count, std::uint16_t value);

// Sets `count` pixels from `pixels` on to one value at memory speed. Every solid fill goes through
// here: the device's clears and triangle spans, GDI's boxes and glyph runs. Short runs (a tick's
// span, a glyph's stem) are written in place: a library call would cost more than the stores.
inline void FillPixels(std::uint16_t* pixels, std::size_t count, std::uint16_t value) {
    if (count > 64) {
        FillLongRun(pixels, count, value);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = value;
    }
}

// Fills a box that lies inside the target with one value.
void FillBox(const PixelTarget& target, const PixelBox& box, std::uint16_t value);

// A whole picture to packed RGB (3 bytes a pixel, rows without padding).
void ExpandPictureToRgb(const PixelView& picture, std::uint8_t* rgb);

}  // namespace platform

#include "platform/core/pixels.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace platform {

void FillBox(const PixelTarget& target, const PixelBox& box, std::uint16_t value) {
    if (box.Empty()) {
        return;
    }
    for (int y = box.top; y < box.bottom; ++y) {
        FillPixels(PixelAt(target, box.left, y), static_cast<std::size_t>(box.right - box.left), value);
    }
}

void FillLongRun(std::uint16_t* pixels, std::size_t count, std::uint16_t value) {
    if ((value & 0xff) == (value >> 8)) {
        std::memset(pixels, value & 0xff, count * sizeof(std::uint16_t));  // black, white and grey runs
        return;
    }
    // Two pixels make one 32-bit wide character, and the C library fills those with the widest
    // stores the processor has; a pixel is left over at an odd start or end.
    static_assert(sizeof(wchar_t) == 2 * sizeof(std::uint16_t), "wide characters hold two pixels");
    if ((reinterpret_cast<std::uintptr_t>(pixels) & 2) != 0 && count > 0) {
        *pixels++ = value;
        --count;
    }
    std::wmemset(reinterpret_cast<wchar_t*>(pixels), static_cast<wchar_t>(value * 0x10001u), count / 2);
    if ((count & 1) != 0) {
        pixels[count - 1] = value;
    }
}

void PackedPicture::CopyFrom(const PixelView& picture) {
    width = picture.width;
    height = picture.height;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint16_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.pitch;
        std::copy(row, row + width, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
}

void ExpandPictureToRgb(const PixelView& picture, std::uint8_t* rgb) {
    for (int y = 0; y < picture.height; ++y) {
        const std::uint16_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.pitch;
        for (int x = 0; x < picture.width; ++x) {
            const Rgb8 c = ExpandR5G6B5(row[x]);
            *rgb++ = c.r;
            *rgb++ = c.g;
            *rgb++ = c.b;
        }
    }
}

}  // namespace platform

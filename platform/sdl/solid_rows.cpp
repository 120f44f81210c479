// Runs of rows of one colour. The rows read are the ones just drawn, still in the cache, so telling
// a row apart costs a small part of converting it into the pixmap, whose memory is not.
#include "platform/sdl/solid_rows.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::sdl {

namespace {

// Whether all `width` pixels of the row are `colour`; stops at the first that is not, so a row of
// text costs little.
bool RowIs(const std::uint16_t* row, int width, std::uint16_t colour) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(colour));
    for (; x + 8 <= width; x += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(eight, wanted)) != 0xffff) {
            return false;
        }
    }
#endif
    for (; x < width; ++x) {
        if (row[x] != colour) {
            return false;
        }
    }
    return true;
}

}  // namespace

void SplitSolidRows(const PixelView& picture, const PixelBox& box, long long minPixels, std::vector<SolidRun>* solid,
                    std::vector<PixelBox>* rest) {
    if (box.Empty()) {
        return;
    }
    const int width = box.right - box.left;
    auto row = [&](int y) { return picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.pitch + box.left; };
    int restTop = box.top;  // the first row not yet placed in a run or the rest
    int y = box.top;
    while (y < box.bottom) {
        const std::uint16_t colour = row(y)[0];
        int end = y;
        while (end < box.bottom && RowIs(row(end), width, colour)) {
            ++end;
        }
        if (end == y) {
            ++y;  // a row of more than one colour
            continue;
        }
        if (static_cast<long long>(end - y) * width >= minPixels) {
            if (restTop < y) {
                rest->push_back(PixelBox{box.left, restTop, box.right, y});
            }
            solid->push_back(SolidRun{PixelBox{box.left, y, box.right, end}, colour});
            restTop = end;
        }
        y = end;
    }
    if (restTop < box.bottom) {
        rest->push_back(PixelBox{box.left, restTop, box.right, box.bottom});
    }
}

}  // namespace platform::sdl

// Rows of one colour told apart from the rest of a box. Filling the runs with their colour and
// converting the rest must give exactly the box converted whole (the simple way, the oracle), on
// seeded random pictures whose boxes hold runs of one colour of every length, rows that differ in
// one pixel only (first, middle or last), and boxes of odd sizes at odd places. And no run worth
// filling may be left to the conversion: each uniform row left over lies in a run of its colour
// too small to fill.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/pixels.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/solid_rows.h"

namespace {

using platform::PixelBox;
using platform::sdl::SolidRun;

std::uint32_t Xrgb(std::uint16_t pixel) {
    const platform::Rgb8 c = platform::ExpandR5G6B5(pixel);
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

bool RowUniform(const std::vector<std::uint16_t>& pixels, int pitch, const PixelBox& box, int y) {
    for (int x = box.left; x < box.right; ++x) {
        if (pixels[static_cast<std::size_t>(y * pitch + x)] != pixels[static_cast<std::size_t>(y * pitch + box.left)]) {
            return false;
        }
    }
    return true;
}

TEST(SplitSolidRows, FillsAndConversionGiveTheBoxConvertedWhole) {
    std::mt19937 random(20261213);
    const std::uint16_t palette[] = {0xffff, 0x001f, 0xf800, 0x07e0, 0x0000};
    for (int round = 0; round < 400; ++round) {
        const int width = std::uniform_int_distribution<int>(1, 60)(random);
        const int height = std::uniform_int_distribution<int>(1, 70)(random);
        const int pitch = width + std::uniform_int_distribution<int>(0, 5)(random);
        std::vector<std::uint16_t> pixels(static_cast<std::size_t>(pitch * height));
        // Bands of rows: one colour, one colour but for a pixel, or noise.
        for (int y = 0; y < height;) {
            const int rows = std::uniform_int_distribution<int>(1, 25)(random);
            const int kind = std::uniform_int_distribution<int>(0, 3)(random);
            const std::uint16_t colour = palette[std::uniform_int_distribution<int>(0, 4)(random)];
            for (int r = y; r < std::min(height, y + rows); ++r) {
                for (int x = 0; x < pitch; ++x) {
                    pixels[static_cast<std::size_t>(r * pitch + x)] =
                        kind == 3 ? static_cast<std::uint16_t>(random() % 3 == 0 ? random() : colour) : colour;
                }
                if (kind == 2) {
                    const int odd = std::uniform_int_distribution<int>(0, width - 1)(random);
                    pixels[static_cast<std::size_t>(r * pitch + odd)] ^= 1;
                }
            }
            y += rows;
        }
        const int left = std::uniform_int_distribution<int>(0, width - 1)(random);
        const int top = std::uniform_int_distribution<int>(0, height - 1)(random);
        const PixelBox box{left, top, std::uniform_int_distribution<int>(left, width)(random),
                           std::uniform_int_distribution<int>(top, height)(random)};
        const long long minPixels = std::uniform_int_distribution<long long>(1, 200)(random);

        const platform::PixelView picture{pixels.data(), width, height, pitch};
        std::vector<SolidRun> solid;
        std::vector<PixelBox> rest;
        platform::sdl::SplitSolidRows(picture, box, minPixels, &solid, &rest);

        constexpr std::uint32_t kUntouched = 0xdeadbeef;
        std::vector<std::uint32_t> whole(pixels.size(), kUntouched), split(pixels.size(), kUntouched);
        if (!box.Empty()) {
            platform::sdl::ExpandBoxToXrgb(picture, box, whole.data(), pitch);
        }
        std::vector<int> covered(pixels.size(), 0);
        for (const SolidRun& run : solid) {
            ASSERT_GE(run.box.Area(), minPixels) << "round " << round;
            for (int y = run.box.top; y < run.box.bottom; ++y) {
                for (int x = run.box.left; x < run.box.right; ++x) {
                    split[static_cast<std::size_t>(y * pitch + x)] = Xrgb(run.colour);
                    ++covered[static_cast<std::size_t>(y * pitch + x)];
                }
            }
        }
        for (const PixelBox& b : rest) {
            ASSERT_FALSE(b.Empty()) << "round " << round;
            platform::sdl::ExpandBoxToXrgb(picture, b, split.data(), pitch);
            for (int y = b.top; y < b.bottom; ++y) {
                for (int x = b.left; x < b.right; ++x) {
                    ++covered[static_cast<std::size_t>(y * pitch + x)];
                }
            }
        }
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const int x = static_cast<int>(i) % pitch, y = static_cast<int>(i) / pitch;
            const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            ASSERT_EQ(covered[i], inside ? 1 : 0) << "round " << round << " x " << x << " y " << y;
            ASSERT_EQ(split[i], whole[i]) << "round " << round << " x " << x << " y " << y;
        }
        // A uniform row left over: the rows of its colour around it are too few to fill.
        for (const PixelBox& b : rest) {
            for (int y = b.top; y < b.bottom; ++y) {
                if (!RowUniform(pixels, pitch, box, y)) {
                    continue;
                }
                const std::uint16_t colour = pixels[static_cast<std::size_t>(y * pitch + box.left)];
                auto same = [&](int r) {
                    return RowUniform(pixels, pitch, box, r) &&
                           pixels[static_cast<std::size_t>(r * pitch + box.left)] == colour;
                };
                int first = y, end = y + 1;
                while (first > box.top && same(first - 1)) {
                    --first;
                }
                while (end < box.bottom && same(end)) {
                    ++end;
                }
                ASSERT_LT(static_cast<long long>(end - first) * (box.right - box.left), minPixels)
                    << "round " << round << " row " << y;
            }
        }
    }
}

}  // namespace

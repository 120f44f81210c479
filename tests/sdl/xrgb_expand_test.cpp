// The expansion of R5G6B5 pictures into XRGB words, which runs eight pixels at a time where it can,
// against the channel expansion of one pixel: every value, then seeded random pictures of odd
// sizes, placed at odd offsets in rows of odd pitch, so every split between the wide steps and the
// pixels left over is met. Words outside the picture stay untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/pixels.h"
#include "platform/sdl/sdl_internal.h"

namespace {

std::uint32_t OnePixel(std::uint16_t pixel) {
    const platform::Rgb8 c = platform::ExpandR5G6B5(pixel);
    return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

TEST(ExpandToXrgb, EveryValueAsOnePixelExpands) {
    std::vector<std::uint16_t> all(65536);
    for (std::size_t v = 0; v < all.size(); ++v) {
        all[v] = static_cast<std::uint16_t>(v);
    }
    std::vector<std::uint32_t> out(all.size());
    // As 256 rows of 256, and as one row.
    platform::sdl::ExpandToXrgb(all.data(), 256, 256, 256, out.data(), 256);
    for (std::size_t v = 0; v < all.size(); ++v) {
        ASSERT_EQ(out[v], OnePixel(all[v])) << v;
    }
    std::fill(out.begin(), out.end(), 0u);
    platform::sdl::ExpandToXrgb(all.data(), 65536, 1, 65536, out.data(), 65536);
    for (std::size_t v = 0; v < all.size(); ++v) {
        ASSERT_EQ(out[v], OnePixel(all[v])) << v;
    }
}

TEST(ExpandToXrgb, RandomBoxesMatchOnePixelAtATime) {
    std::mt19937 random(20261213);
    constexpr std::uint32_t kUntouched = 0xdeadbeef;
    for (int round = 0; round < 300; ++round) {
        const int width = std::uniform_int_distribution<int>(1, 41)(random);
        const int height = std::uniform_int_distribution<int>(1, 19)(random);
        const int pitch = width + std::uniform_int_distribution<int>(0, 9)(random);
        const int targetPitch = width + std::uniform_int_distribution<int>(0, 9)(random);
        const int offset = std::uniform_int_distribution<int>(0, 7)(random);
        const int targetOffset = std::uniform_int_distribution<int>(0, 7)(random);
        std::vector<std::uint16_t> source(static_cast<std::size_t>(offset + pitch * height));
        for (std::uint16_t& p : source) {
            p = static_cast<std::uint16_t>(random());
        }
        std::vector<std::uint32_t> target(static_cast<std::size_t>(targetOffset + targetPitch * height + 3), kUntouched);
        platform::sdl::ExpandToXrgb(source.data() + offset, width, height, pitch, target.data() + targetOffset,
                                    targetPitch);
        for (std::size_t i = 0; i < target.size(); ++i) {
            const long long at = static_cast<long long>(i) - targetOffset;
            const long long y = at >= 0 ? at / targetPitch : -1, x = at >= 0 ? at % targetPitch : -1;
            if (y >= 0 && y < height && x < width) {
                ASSERT_EQ(target[i], OnePixel(source[static_cast<std::size_t>(offset + y * pitch + x)]))
                    << "round " << round << " x " << x << " y " << y;
            } else {
                ASSERT_EQ(target[i], kUntouched) << "round " << round << " word " << i;
            }
        }
    }
}

}  // namespace

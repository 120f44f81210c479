// Glyphs drawn from their runs, or whole rows eight pixels at a time, against the plain per-pixel
// blend of their weights: the same pixels at every placement, including glyphs cut by the
// surface's edges and by a clip box.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/blend.h"
#include "platform/gdi/glyph_rasterizer.h"
#include "tests/gdi/gdi_canvas.h"

namespace {

using platform::PixelBox;
using platform::gdi::GlyphBitmap;
using platform::gdi::kGlyphAlphaFull;

// Every pixel of the glyph's box, one at a time: untouched at 0, the colour at full weight,
// mixed in between.
void BlendEveryPixel(gditest::Canvas& canvas, const GlyphBitmap& glyph, int x, int y, const PixelBox& clip,
                     std::uint16_t colour) {
    for (int row = 0; row < glyph.rows; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            const long long px = x + column, py = y + row;
            if (px < clip.left || px >= clip.right || py < clip.top || py >= clip.bottom) {
                continue;
            }
            const std::uint32_t a = glyph.alpha[static_cast<std::size_t>(row * glyph.width + column)];
            std::uint16_t& pixel = canvas.At(static_cast<int>(px), static_cast<int>(py));
            if (a == kGlyphAlphaFull) {
                pixel = colour;
            } else if (a != 0) {
                const std::uint32_t mixed = (platform::gdi::Spread(colour) * a +
                                             platform::gdi::Spread(pixel) * (kGlyphAlphaFull - a)) >> 5;
                pixel = platform::gdi::Unspread(mixed & platform::gdi::kSpreadMask);
            }
        }
    }
}

// A 20 x 5 glyph with empty rows and columns, stems of one and two pixels, a solid stretch long
// enough to be filled in one call, blended edges and a row that is all blend.
GlyphBitmap TestGlyph() {
    GlyphBitmap glyph;
    glyph.width = 20;
    glyph.rows = 5;
    const char* rows[5] = {
        "....................",
        ".#+..##.++++++++++..",
        "+##################+",
        "#.#.+.#.#5.9.+###...",
        "..........+........#",
    };
    for (const char* row : rows) {
        for (int c = 0; c < glyph.width; ++c) {
            const char k = row[c];
            glyph.alpha.push_back(k == '.' ? 0 : k == '#' ? kGlyphAlphaFull : k == '+' ? 17 : static_cast<std::uint8_t>(k - '0'));
        }
    }
    platform::gdi::IndexGlyphRuns(glyph);
    return glyph;
}

TEST(GlyphRuns, EveryPlacementMatchesThePerPixelBlend) {
    const GlyphBitmap glyph = TestGlyph();
    // Both ways of drawing a row are in play: whole (row 3's many short runs) and run by run.
    ASSERT_EQ(glyph.rowInk.size(), static_cast<std::size_t>(glyph.rows));
    EXPECT_TRUE(glyph.rowInk[3].blendWhole);
    EXPECT_FALSE(glyph.rowInk[2].blendWhole);
    constexpr int kWidth = 13, kHeight = 4;
    const std::uint16_t colour = 0xF81F;
    const PixelBox clips[] = {{0, 0, kWidth, kHeight}, {3, 1, 9, 3}};
    for (const PixelBox& clip : clips) {
        for (int y = -glyph.rows; y <= kHeight; ++y) {
            for (int x = -glyph.width; x <= kWidth; ++x) {
                gditest::Canvas fast(kWidth, kHeight), plain(kWidth, kHeight);
                fast.FillPattern();
                plain.FillPattern();
                platform::gdi::BlendGlyph(fast.Target(), glyph, x, y, clip, colour);
                BlendEveryPixel(plain, glyph, x, y, clip, colour);
                ASSERT_EQ(fast.memory, plain.memory) << "glyph at (" << x << ", " << y << "), clip (" << clip.left
                                                     << ", " << clip.top << ") to (" << clip.right << ", "
                                                     << clip.bottom << ")";
            }
        }
    }
}

// Every pixel value under every weight, for colours with each channel at its ends and between:
// the eight-at-a-time blend gives what the one-at-a-time blend gives.
TEST(GlyphRuns, WideBlendMatchesThePixelBlendEverywhere) {
    const std::uint16_t colours[] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0210, 0x8410, 0x7BEF};
    std::vector<std::uint16_t> wide(65536 + 5), one(65536 + 5);
    std::vector<std::uint8_t> alpha(wide.size());
    for (std::uint16_t colour : colours) {
        for (std::uint32_t a = 0; a <= kGlyphAlphaFull; ++a) {
            for (std::size_t i = 0; i < wide.size(); ++i) {
                wide[i] = one[i] = static_cast<std::uint16_t>(i);
                alpha[i] = static_cast<std::uint8_t>((a + i / 65536) % (kGlyphAlphaFull + 1));
            }
            platform::gdi::BlendPixelsWide(wide.data(), alpha.data(), static_cast<long long>(wide.size()), colour);
            for (std::size_t i = 0; i < one.size(); ++i) {
                one[i] = platform::gdi::BlendPixel(one[i], alpha[i], platform::gdi::Spread(colour));
            }
            ASSERT_EQ(wide, one) << "colour " << colour << " weight " << a;
        }
    }
}

TEST(GlyphRuns, RunsCoverExactlyTheWeightedPixels) {
    const GlyphBitmap glyph = TestGlyph();
    ASSERT_EQ(glyph.rowRuns.size(), static_cast<std::size_t>(glyph.rows) + 1);
    EXPECT_EQ(glyph.rowRuns[1], 0u);  // the empty first row has no run
    for (int row = 0; row < glyph.rows; ++row) {
        int previousEnd = 0;
        for (std::uint32_t i = glyph.rowRuns[row]; i < glyph.rowRuns[row + 1]; ++i) {
            const platform::gdi::GlyphRun& run = glyph.runs[i];
            EXPECT_GE(run.start, previousEnd);
            EXPECT_GE(run.length, 1);
            for (int c = run.start; c < run.start + run.length; ++c) {
                const std::uint8_t a = glyph.alpha[static_cast<std::size_t>(row * glyph.width + c)];
                EXPECT_EQ(a == kGlyphAlphaFull, run.solid) << "row " << row << " column " << c;
                EXPECT_NE(a, 0) << "row " << row << " column " << c;
            }
            previousEnd = run.start + run.length;
        }
    }
}

}  // namespace

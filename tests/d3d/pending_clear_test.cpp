// A held-back clear filled in around the boxes drawn over it: the same pixels as clearing first
// and drawing the boxes after, whatever the boxes' overlaps, edges and order.
#include "platform/d3d/pending_clear.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/d3d/raster_canvas.h"

namespace {

using platform::PixelBox;

struct Drawn {
    PixelBox box;
    std::uint16_t pixel;
};

TEST(PendingClear, FillsAroundTheBoxesAsClearingFirstWould) {
    const std::vector<std::vector<Drawn>> cases = {
        {},                                                                        // the clear alone
        {{{0, 0, 12, 9}, 0x001f}},                                                 // one box over all
        {{{2, 0, 4, 9}, 0xf800}, {{6, 0, 8, 9}, 0x07e0}, {{10, 0, 12, 9}, 0x001f}}, // bars, one at the edge
        {{{1, 1, 7, 5}, 0xf800}, {{5, 3, 11, 8}, 0x07e0}},                         // overlapping: the later on top
        {{{3, 2, 6, 6}, 0xf800}, {{3, 2, 6, 6}, 0x07e0}, {{6, 2, 9, 4}, 0x001f}},  // the same box twice, touching
        {{{0, 8, 12, 9}, 0xf800}, {{11, 0, 12, 9}, 0x07e0}, {{4, 4, 4, 7}, 0x001f}},  // last row, last column, empty
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        d3dtest::Canvas held(12, 9), plain(12, 9);
        held.Fill(0x1234);
        platform::PendingClear clear;
        clear.Hold(0xffff);
        for (const Drawn& d : cases[n]) {
            ASSERT_TRUE(clear.DrawBox(held.Target(), d.box, d.pixel));
        }
        clear.Resolve(held.Target());
        EXPECT_FALSE(clear.Pending());

        platform::FillPixelBox(plain.Target(), PixelBox{0, 0, 12, 9}, 0xffff);
        for (const Drawn& d : cases[n]) {
            platform::FillPixelBox(plain.Target(), d.box, d.pixel);
        }
        EXPECT_EQ(held.pixels, plain.pixels) << "case " << n;
    }
}

// A clear of some boxes only (the rest holds the colour already) leaves every other pixel alone.
TEST(PendingClear, AClearOfSomeBoxesFillsThemAroundTheBoxesDrawn) {
    struct Case {
        std::vector<PixelBox> region;
        std::vector<Drawn> drawn;
    };
    const std::vector<Case> cases = {
        {{{1, 1, 5, 4}}, {}},
        {{{1, 1, 5, 4}, {3, 2, 9, 7}, {3, 2, 9, 7}}, {{{2, 0, 4, 9}, 0xf800}}},      // overlapping, twice; a bar across
        {{{0, 0, 12, 9}}, {{{4, 3, 6, 5}, 0xf800}, {{5, 4, 12, 9}, 0x07e0}}},        // all of it
        {{{10, 7, 15, 12}, {-3, -3, 1, 1}}, {{{11, 8, 12, 9}, 0x001f}}},             // past the edges
        {{{2, 2, 6, 6}}, {{{0, 0, 12, 9}, 0x001f}}},                                  // drawn over whole
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        d3dtest::Canvas held(12, 9), plain(12, 9);
        held.Fill(0x1234);
        plain.Fill(0x1234);
        platform::PendingClear clear;
        clear.HoldBoxes(0xffff, cases[n].region);
        for (const Drawn& d : cases[n].drawn) {
            ASSERT_TRUE(clear.DrawBox(held.Target(), d.box, d.pixel));
        }
        clear.Resolve(held.Target());

        for (const PixelBox& box : cases[n].region) {
            platform::FillPixelBox(plain.Target(), platform::BoxIntersection(box, PixelBox{0, 0, 12, 9}), 0xffff);
        }
        for (const Drawn& d : cases[n].drawn) {
            platform::FillPixelBox(plain.Target(), d.box, d.pixel);
        }
        EXPECT_EQ(held.pixels, plain.pixels) << "case " << n;
    }
}

TEST(PendingClear, NothingHeldBackOrTooManyBoxesLeavesTheDrawingToTheCaller) {
    d3dtest::Canvas canvas(4, 4);
    platform::PendingClear clear;
    EXPECT_FALSE(clear.DrawBox(canvas.Target(), PixelBox{0, 0, 1, 1}, 0xffff));
    clear.Hold(0x0210);
    int accepted = 0;
    while (clear.DrawBox(canvas.Target(), PixelBox{0, 0, 1, 1}, 0xf800)) {
        ++accepted;
    }
    EXPECT_GT(accepted, 16);
    clear.Resolve(canvas.Target());
    EXPECT_EQ(canvas.At(0, 0), 0xf800);
    EXPECT_EQ(canvas.At(1, 0), 0x0210);
    // A clear dropped is never drawn.
    clear.Hold(0xffff);
    clear.Drop();
    clear.Resolve(canvas.Target());
    EXPECT_EQ(canvas.At(1, 0), 0x0210);
}

}  // namespace

// The damage between two frames, found from their lists alone: no pixel is drawn here. What must
// hold is that every drawing that differs, was or is gets its box damaged, that drawings found
// again a few places on are not (so one new line does not damage everything after it), and that
// the damage comes as a few disjoint boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/damage_region.h"
#include "platform/d3d/frame_diff.h"

namespace {

using platform::BoxesMeet;
using platform::DamageRegion;
using platform::FrameDamage;
using platform::FrameDrawing;
using platform::FrameList;
using platform::PixelBox;

constexpr PixelBox kWhole{0, 0, 1000, 1000};

FrameDrawing Box(int left, int top, int size, std::uint16_t pixel = 7) {
    return FrameDrawing::Fill(PixelBox{left, top, left + size, top + size}, pixel);
}

// A frame of `rows` small boxes down the picture, as a log's lines.
std::vector<FrameDrawing> Rows(int rows) {
    std::vector<FrameDrawing> list;
    for (int i = 0; i < rows; ++i) {
        list.push_back(Box(10, 10 * i, 5, static_cast<std::uint16_t>(i)));
    }
    return list;
}

std::vector<PixelBox> Damage(const std::vector<FrameDrawing>& before, const std::vector<FrameDrawing>& after,
                             std::uint16_t clearBefore = 0, std::uint16_t clearAfter = 0) {
    return FrameDamage(FrameList{clearBefore, before}, FrameList{clearAfter, after}, kWhole).Boxes();
}

TEST(FrameDiff, DamageIsWhereDrawingsDifferWereOrAre) {
    const std::vector<FrameDrawing> rows = Rows(40);
    struct Case {
        const char* name;
        std::vector<FrameDrawing> after;
        std::vector<PixelBox> damage;
    };
    std::vector<Case> cases;
    cases.push_back({"the same frame", rows, {}});
    {
        std::vector<FrameDrawing> after = rows;
        after[20].pixel = 99;
        cases.push_back({"one drawing of another colour", after, {PixelBox{10, 200, 15, 205}}});
    }
    {
        std::vector<FrameDrawing> after = rows;
        after.insert(after.begin() + 12, Box(500, 500, 20));
        cases.push_back({"one drawing added in the middle", after, {PixelBox{500, 500, 520, 520}}});
    }
    {
        std::vector<FrameDrawing> after = rows;
        after.erase(after.begin() + 3);
        cases.push_back({"one drawing gone", after, {PixelBox{10, 30, 15, 35}}});
    }
    {
        std::vector<FrameDrawing> after = rows;
        after[39] = Box(10, 600, 5, 39);
        cases.push_back({"the last drawing moved", after, {PixelBox{10, 390, 15, 395}, PixelBox{10, 600, 15, 605}}});
    }
    {
        // A line of the log becomes empty and another one is written, further down.
        std::vector<FrameDrawing> after = rows;
        after.erase(after.begin() + 5);
        after.insert(after.begin() + 30, Box(10, 305, 5, 77));
        cases.push_back({"one drawing gone and one added further on", after,
                         {PixelBox{10, 50, 15, 55}, PixelBox{10, 305, 15, 310}}});
    }
    for (const Case& c : cases) {
        std::vector<PixelBox> got = Damage(rows, c.after);
        std::sort(got.begin(), got.end(), [](const PixelBox& a, const PixelBox& b) { return a.top < b.top; });
        EXPECT_EQ(got, c.damage) << c.name;
    }
}

// A line of letters 10 pixels wide from x = 0, told apart letter by letter, as lines of text are.
class Letters final : public platform::RetainedDrawing {
public:
    explicit Letters(std::string text) : text_(std::move(text)) {}
    PixelBox Reach() const override { return PixelBox{0, 900, 10 * static_cast<int>(text_.size()), 910}; }
    bool Same(const RetainedDrawing& other) const override {
        const auto* line = dynamic_cast<const Letters*>(&other);
        return line != nullptr && line->text_ == text_;
    }
    void Draw(const platform::PixelTarget&, const PixelBox&) const override {}
    bool Differences(const RetainedDrawing& other, const std::function<void(const PixelBox&)>& add) const override {
        const auto* line = dynamic_cast<const Letters*>(&other);
        if (line == nullptr) {
            return false;
        }
        for (std::size_t i = 0; i < std::max(text_.size(), line->text_.size()); ++i) {
            if (i >= text_.size() || i >= line->text_.size() || text_[i] != line->text_[i]) {
                add(PixelBox{10 * static_cast<int>(i), 900, 10 * static_cast<int>(i) + 10, 910});
            }
        }
        return true;
    }

private:
    std::string text_;
};

FrameDrawing Line(const std::string& text) {
    auto line = std::make_shared<const Letters>(text);
    return FrameDrawing::Retain(line, line->Reach());
}

// A band of boxes that moves on by one (the first one leaves, one comes in at the end) just before
// a line whose last letter changes: the boxes that left and came are damaged and, of the line, only
// that letter, whether the line follows the new box or the old one.
TEST(FrameDiff, ALineChangedInPartsIsToldApartBehindADrawingAddedOrGone) {
    const std::vector<FrameDrawing> before{Box(0, 0, 20, 1), Box(20, 0, 20, 2), Box(40, 0, 20, 3), Line("00:01"),
                                           Line("60 fps")};
    const std::vector<FrameDrawing> after{Box(20, 0, 20, 2), Box(40, 0, 20, 3), Box(60, 0, 20, 4), Line("00:02"),
                                          Line("60 fps")};
    const std::vector<PixelBox> expected{PixelBox{0, 0, 20, 20}, PixelBox{60, 0, 80, 20}, PixelBox{40, 900, 50, 910}};
    for (const bool forward : {true, false}) {
        std::vector<PixelBox> got = forward ? Damage(before, after) : Damage(after, before);
        std::sort(got.begin(), got.end(), [](const PixelBox& a, const PixelBox& b) {
            return a.top != b.top ? a.top < b.top : a.left < b.left;
        });
        EXPECT_EQ(got, expected) << (forward ? "moving on" : "moving back");
    }
}

// Two overlapping drawings drawn the other way round: one of them is matched, the other one's box
// is damaged, and that box holds every pixel where the order shows.
TEST(FrameDiff, TwoOverlappingDrawingsSwappedDamageWhereTheOrderShows) {
    const FrameDrawing a = Box(0, 0, 50, 1), b = Box(30, 30, 50, 2);
    EXPECT_EQ(Damage({a, b}, {b, a}), std::vector<PixelBox>{a.box});
}

TEST(FrameDiff, AnotherClearColourOrMostOfThePictureDamagesAll) {
    EXPECT_EQ(Damage(Rows(3), Rows(3), 0, 1), std::vector<PixelBox>{kWhole});
    EXPECT_EQ(Damage({}, {Box(0, 0, 800)}), std::vector<PixelBox>{kWhole});
    EXPECT_EQ(Damage({}, {Box(0, 0, 700)}), (std::vector<PixelBox>{PixelBox{0, 0, 700, 700}}));
}

TEST(FrameDiff, DamageIsCutToThePicture) {
    EXPECT_EQ(Damage({}, {Box(990, -5, 20)}), (std::vector<PixelBox>{PixelBox{990, 0, 1000, 15}}));
}

// A row of text across the bars' columns: the region holds exactly their pixels, not the box around
// both (which would be most of the picture).
TEST(DamageRegion, ACrossingRowAndColumnsKeepTheirOwnArea) {
    DamageRegion region;
    region.Add(PixelBox{100, 0, 150, 1000});
    region.Add(PixelBox{700, 0, 750, 1000});
    region.Add(PixelBox{0, 500, 1000, 550});
    region.Add(PixelBox{0, 500, 1000, 550});
    EXPECT_EQ(region.Area(), 2 * 50 * 1000 + 1000 * 50 - 2 * 50 * 50);
}

// Many scattered boxes stay a few disjoint boxes that cover every one of them.
TEST(DamageRegion, StaysFewDisjointBoxesCoveringAllAdded) {
    DamageRegion region;
    std::vector<PixelBox> added;
    for (int i = 0; i < 200; ++i) {
        const PixelBox box{(i * 37) % 900, (i * 91) % 950, (i * 37) % 900 + 3 + i % 40, (i * 91) % 950 + 2 + i % 30};
        region.Add(box);
        added.push_back(box);
    }
    const std::vector<PixelBox>& boxes = region.Boxes();
    EXPECT_LE(boxes.size(), DamageRegion::kMostBoxes);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            EXPECT_FALSE(BoxesMeet(boxes[i], boxes[j]));
        }
    }
    for (const PixelBox& box : added) {
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const PixelBox pixel{x, y, x + 1, y + 1};
                ASSERT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const PixelBox& b) { return BoxesMeet(b, pixel); }));
            }
        }
    }
}

}  // namespace

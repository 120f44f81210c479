#include "platform/gdi/kept_line.h"

#include <string>
#include <utility>

namespace platform::gdi {

namespace {

ClipBox ToClipBox(const PixelBox& box) { return ClipBox{box.left, box.top, box.right, box.bottom}; }

// Everything the line's pixels depend on besides the pixels under it: the DC's colours and mode,
// the font at its size (the same instance while anyone holds it), the text and its place.
class KeptLine final : public RetainedDrawing {
public:
    KeptLine(const DeviceContext& dc, std::shared_ptr<FontInstance> font, const LineStyle& style, std::string_view text,
             long long x, long long y, const ClipBox& clip, const ClipBox& ink)
        : dc_(dc), font_(std::move(font)), style_(style), text_(text), x_(x), y_(y), clip_(clip), ink_(ink) {
        dc_.target.damage = nullptr;
        dc_.target.keeper = nullptr;
    }

    PixelBox Reach() const override { return ToPixelBox(ink_); }

    bool Same(const RetainedDrawing& other) const override {
        const auto* line = dynamic_cast<const KeptLine*>(&other);
        return line != nullptr && font_ == line->font_ && x_ == line->x_ && y_ == line->y_ && text_ == line->text_ &&
               clip_ == line->clip_ && ink_ == line->ink_ && style_ == line->style_ && dc_.textColour == line->dc_.textColour && dc_.bkColour == line->dc_.bkColour &&
               dc_.bkMode == line->dc_.bkMode && dc_.target.pixels == line->dc_.target.pixels;
    }

    void DrawFirst(PixelDamage* record) const override {
        DeviceContext dc = dc_;
        dc.target.damage = record;
        DrawLine(dc, *font_, style_, text_, x_, y_, clip_, false);
    }

    void DrawAgain(const PixelBox& clip) const override {
        DrawLine(dc_, *font_, style_, text_, x_, y_, Intersect(clip_, ToClipBox(clip)));
    }

private:
    DeviceContext dc_;  // without record or keeper: drawn again, it blends over what is there
    std::shared_ptr<FontInstance> font_;
    LineStyle style_;
    std::string text_;
    long long x_, y_;
    ClipBox clip_, ink_;
};

}  // namespace

void DrawOrKeepLine(const DeviceContext& dc, const std::shared_ptr<FontInstance>& font, const LineStyle& style,
                    std::string_view text, long long x, long long y, const ClipBox& clip) {
    if (dc.target.keeper != nullptr) {
        const ClipBox ink = LineInk(dc, *font, style, text, x, y, clip);
        if (ink.Empty()) {
            return;  // nothing of it shows
        }
        if (dc.target.keeper->Keep(std::make_shared<KeptLine>(dc, font, style, text, x, y, clip, ink))) {
            return;
        }
    }
    DrawLine(dc, *font, style, text, x, y, clip);
}

}  // namespace platform::gdi

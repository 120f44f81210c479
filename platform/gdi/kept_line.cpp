#include "platform/gdi/kept_line.h"

#include <string>
#include <utility>

namespace platform::gdi {

namespace {

bool SameBox(const ClipBox& a, const ClipBox& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

ClipBox ToClipBox(const PixelBox& box) { return ClipBox{box.left, box.top, box.right, box.bottom}; }

// Everything the line's pixels depend on besides the pixels under it: the DC's colours and mode,
// the font at its size (the same instance while anyone holds it), the text and its place.
class KeptLine final : public RetainedDrawing {
public:
    KeptLine(const DeviceContext& dc, std::shared_ptr<FontInstance> font, const LineStyle& style, std::string_view text,
             long long x, long long y, const ClipBox& clip, const ClipBox& ink)
        : dc_(dc), font_(std::move(font)), style_(style), text_(text), x_(x), y_(y), clip_(clip), ink_(ink) {
        dc_.target.damage = nullptr;
        dc_.target.hook = nullptr;
    }

    PixelBox Reach() const override { return ToPixelBox(ink_); }

    bool Same(const RetainedDrawing& other) const override {
        const auto* line = dynamic_cast<const KeptLine*>(&other);
        return line != nullptr && font_ == line->font_ && x_ == line->x_ && y_ == line->y_ && text_ == line->text_ &&
               SameBox(clip_, line->clip_) && SameBox(ink_, line->ink_) && style_.prefixes == line->style_.prefixes &&
               style_.underline == line->style_.underline && style_.strikeOut == line->style_.strikeOut &&
               dc_.textColour == line->dc_.textColour && dc_.bkColour == line->dc_.bkColour &&
               dc_.bkMode == line->dc_.bkMode && dc_.target.pixels == line->dc_.target.pixels;
    }

    PixelBox DrawFirst(PixelDamage* record, PixelWriteHook* hook) const override {
        DeviceContext dc = dc_;
        dc.target.damage = record;
        dc.target.hook = hook;
        ClipBox wrote{0, 0, 0, 0};
        DrawLine(dc, *font_, style_, text_, x_, y_, clip_, &wrote);
        return ToPixelBox(wrote);
    }

    void DrawAgain(const PixelBox& clip) const override {
        ClipBox wrote{0, 0, 0, 0};
        DrawLine(dc_, *font_, style_, text_, x_, y_, Intersect(clip_, ToClipBox(clip)), &wrote);
    }

private:
    DeviceContext dc_;  // without record or hook: drawn again, it blends over what is there
    std::shared_ptr<FontInstance> font_;
    LineStyle style_;
    std::string text_;
    long long x_, y_;
    ClipBox clip_, ink_;
};

}  // namespace

void DrawOrKeepLine(const DeviceContext& dc, const std::shared_ptr<FontInstance>& font, const LineStyle& style,
                    std::string_view text, long long x, long long y, const ClipBox& clip) {
    if (dc.target.hook != nullptr) {
        LineStyle inkStyle = style;
        inkStyle.opaque = dc.bkMode == OPAQUE;
        const ClipBox ink = LineInk(dc.target, *font, inkStyle, text, x, y, clip);
        if (ink.Empty()) {
            return;  // nothing of it shows
        }
        if (dc.target.hook->TakeDrawing(std::make_shared<KeptLine>(dc, font, style, text, x, y, clip, ink))) {
            return;
        }
    }
    DrawLine(dc, *font, style, text, x, y, clip);
}

}  // namespace platform::gdi

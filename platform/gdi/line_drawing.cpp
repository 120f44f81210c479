#include "platform/gdi/line_drawing.h"

#include <string>
#include <utility>

namespace platform::gdi {

namespace {

ClipBox ToClipBox(const PixelBox& box) { return ClipBox{box.left, box.top, box.right, box.bottom}; }

// Everything the line's pixels depend on besides the pixels under it: the DC's colours and mode,
// the font at its size (the same instance while anyone holds it), the text, its place and clip.
class LineDrawing final : public RetainedDrawing {
public:
    LineDrawing(const DeviceContext& dc, std::shared_ptr<FontInstance> font, const LineStyle& style,
                std::string_view text, long long x, long long y, const ClipBox& clip, const ClipBox& ink)
        : dc_(dc), font_(std::move(font)), style_(style), text_(text), x_(x), y_(y), clip_(clip), ink_(ink) {
        dc_.keeper = nullptr;
    }

    PixelBox Reach() const override { return ToPixelBox(ink_); }

    bool Same(const RetainedDrawing& other) const override {
        const auto* line = dynamic_cast<const LineDrawing*>(&other);
        return line != nullptr && font_ == line->font_ && x_ == line->x_ && y_ == line->y_ && text_ == line->text_ &&
               clip_ == line->clip_ && ink_ == line->ink_ && style_ == line->style_ &&
               dc_.textColour == line->dc_.textColour && dc_.bkColour == line->dc_.bkColour &&
               dc_.bkMode == line->dc_.bkMode;
    }

    void Draw(const PixelTarget& target, const PixelBox& clip) const override {
        DeviceContext dc = dc_;
        dc.target = target;
        DrawLine(dc, *font_, style_, text_, x_, y_, Intersect(clip_, ToClipBox(clip)));
    }

private:
    DeviceContext dc_;  // its colours and mode; the pixels are the ones it is drawn into
    std::shared_ptr<FontInstance> font_;
    LineStyle style_;
    std::string text_;
    long long x_, y_;
    ClipBox clip_, ink_;
};

}  // namespace

void DrawOrKeepLine(const DeviceContext& dc, const std::shared_ptr<FontInstance>& font, const LineStyle& style,
                    std::string_view text, long long x, long long y, const ClipBox& clip) {
    if (dc.keeper == nullptr) {
        DrawLine(dc, *font, style, text, x, y, clip);
        return;
    }
    const ClipBox ink = LineInk(dc, *font, style, text, x, y, clip);
    if (!ink.Empty()) {
        dc.keeper->Keep(std::make_shared<LineDrawing>(dc, font, style, text, x, y, clip, ink));
    }
}

}  // namespace platform::gdi

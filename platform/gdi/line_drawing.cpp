#include "platform/gdi/line_drawing.h"

#include <string>
#include <vector>
#include <utility>

namespace platform::gdi {

namespace {

// Everything the line's pixels depend on besides the pixels under it: the DC's colours and mode,
// the font at its size (the same instance while anyone holds it), the text, its place and clip.
class LineDrawing final : public RetainedDrawing {
public:
    LineDrawing(const DeviceContext& dc, std::shared_ptr<FontInstance> font, const LineStyle& style,
                std::string_view text, long long x, long long y, const PixelBox& clip, const PixelBox& ink)
        : dc_(dc), font_(std::move(font)), style_(style), text_(text), x_(x), y_(y), clip_(clip), ink_(ink) {
        dc_.keeper = nullptr;
    }

    PixelBox Reach() const override { return ink_; }

    bool Same(const RetainedDrawing& other) const override {
        const auto* line = dynamic_cast<const LineDrawing*>(&other);
        return line != nullptr && Alike(*line) && x_ == line->x_ && y_ == line->y_ && text_ == line->text_ &&
               ink_ == line->ink_;
    }

    // Lines alike but for their text and place are compared piece by piece, in drawing order: a
    // piece equal in both writes the same pixels at the same point of both orders, so only the
    // boxes of unequal pieces (and of pieces one line has beyond the other) can differ.
    bool Differences(const RetainedDrawing& other, const std::function<void(const PixelBox&)>& add) const override {
        const auto* line = dynamic_cast<const LineDrawing*>(&other);
        if (line == nullptr || !Alike(*line)) {
            return false;
        }
        const std::vector<LinePiece> mine = LinePieces(dc_, *font_, style_, text_, x_, y_, clip_);
        const std::vector<LinePiece> theirs = LinePieces(line->dc_, *font_, style_, line->text_, line->x_, line->y_, clip_);
        for (std::size_t i = 0; i < mine.size() || i < theirs.size(); ++i) {
            const bool both = i < mine.size() && i < theirs.size();
            if (both && mine[i] == theirs[i]) {
                continue;
            }
            if (i < mine.size()) {
                add(mine[i].box);
            }
            if (i < theirs.size()) {
                add(theirs[i].box);
            }
        }
        return true;
    }

    void Draw(const PixelTarget& target, const PixelBox& clip) const override {
        DeviceContext dc = dc_;
        dc.target = target;
        DrawLine(dc, *font_, style_, text_, x_, y_, BoxIntersection(clip_, clip));
    }

private:
    // The same font, style, clip, colours and mode: everything but the text and its place.
    bool Alike(const LineDrawing& line) const {
        return font_ == line.font_ && clip_ == line.clip_ && style_ == line.style_ &&
               dc_.textColour == line.dc_.textColour && dc_.bkColour == line.dc_.bkColour &&
               dc_.bkMode == line.dc_.bkMode && dc_.target.width == line.dc_.target.width &&
               dc_.target.height == line.dc_.target.height;
    }

    DeviceContext dc_;  // its colours and mode; the pixels are the ones it is drawn into
    std::shared_ptr<FontInstance> font_;
    LineStyle style_;
    std::string text_;
    long long x_, y_;
    PixelBox clip_, ink_;
};

}  // namespace

void DrawOrKeepLine(const DeviceContext& dc, const std::shared_ptr<FontInstance>& font, const LineStyle& style,
                    std::string_view text, long long x, long long y, const PixelBox& clip) {
    if (dc.keeper == nullptr) {
        DrawLine(dc, *font, style, text, x, y, clip);
        return;
    }
    const PixelBox ink = LineInk(dc, *font, style, text, x, y, clip);
    if (!ink.Empty()) {
        dc.keeper->Keep(std::make_shared<LineDrawing>(dc, font, style, text, x, y, clip, ink));
    }
}

}  // namespace platform::gdi

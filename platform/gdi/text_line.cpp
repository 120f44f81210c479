/*
 * Lays out one line of text as an ordered series of pieces (the background cell, each glyph in
 * sight with its mnemonic underline, then the font's underline and strike-out) and serves three
 * uses of that one walk. LinePieces collects the pieces, LineInk unions their boxes, and DrawLine
 * writes them into the DC's target. Because all three run the same LineWalk, the ink box and the
 * drawn pixels cannot disagree. MeasureLine gives the width every placement starts from, honouring
 * & prefixes the same way drawing does.
 */
#include "platform/gdi/text_line.h"

#include "platform/core/pixels.h"

namespace platform::gdi {

// Without prefixes the font measures the text itself. With them, the advances of the shown
// characters are summed, so "&Save" measures as "Save" and "&&" as one "&".
long long MeasureLine(const FontInstance& font, std::string_view text, bool prefixes) {
    if (!prefixes) {
        return font.MeasureWidth(text);
    }
    long long width = 0;
    ForEachShownCharacter(text, true, [&](unsigned char c, bool) { width += font.Advance(c); });
    return width;
}

namespace {

// Where a line goes and what it writes, in order: the cell in OPAQUE mode, each glyph in sight
// with its mnemonic underline, then the font's underline and strike-out. DrawLine draws the
// pieces and LineInk adds them up, so the ink is exactly what is drawn.
class LineWalk {
public:
    // The clip is cut to the target here, so a caller's clip covering the whole int range still
    // never reaches outside the surface. The width is measured once for the background and the
    // reach.
    LineWalk(const PixelTarget& target, FontInstance& font, const LineStyle& style, std::string_view text, long long x,
             long long y, const PixelBox& clip)
        : font_(font), style_(style), text_(text), x_(x), y_(y), clip_(BoxIntersection(clip, TargetBox(target))),
          width_(MeasureLine(font, text, style.prefixes)) {
        // Glyph ink may reach a little outside the cell (accents, italic overhang): a cell's
        // height of slack on every side is allowed for before deciding the line is out of sight.
        const long long slack = Slack();
        // Example: a cell height of 16 at (10, 20) with width 50 gives the box (-6, 4) to (76,
        // 52), which is then cut to the clip.
        reach_ = BoxIntersection(clip_, ClampedBox(x - slack, y - slack, x + width_ + slack, y + font.Metrics().cell + slack));
    }

    const PixelBox& Clip() const { return clip_; }
    // All the line may write into; empty when nothing of it can show.
    const PixelBox& Reach() const { return reach_; }

    template <typename Visit>
    void Pieces(bool opaque, Visit visit) const {
        // An empty reach yields no pieces at all, so LineInk returns an empty box and DrawLine
        // writes nothing.
        if (reach_.Empty()) {
            return;
        }
        const SizeMetrics& metrics = font_.Metrics();
        if (opaque) {
            // The background covers only the cell (the measured width by the cell height), not the
            // slack around it.
            visit(LinePiece{LinePiece::Kind::Background,
                            BoxIntersection(clip_, ClampedBox(x_, y_, x_ + width_, y_ + metrics.cell))});
        }
        const long long slack = Slack();
        const long long baseline = y_ + metrics.ascent;
        long long pen = x_;
        ForEachShownCharacter(text_, style_.prefixes, [&](unsigned char c, bool underlined) {
            const int advance = font_.Advance(c);
            // The test is horizontal only: the glyph's advance, widened by the slack on both
            // sides, must overlap the clip. The pen still advances past skipped glyphs, so later
            // ones land where they would otherwise.
            if (pen + advance + slack >= clip_.left && pen - slack < clip_.right) {
                const GlyphBitmap& glyph = font_.Glyph(c);
                // The glyph's left bearing is added to the pen, and its top is measured upward
                // from the baseline.
                const long long gx = pen + glyph.left, gy = baseline - glyph.top;
                // The piece's box is cut to the clip, but it keeps the glyph's uncut corner,
                // because the whole bitmap is blended from that corner.
                visit(LinePiece{LinePiece::Kind::Glyph,
                                BoxIntersection(clip_, ClampedBox(gx, gy, gx + glyph.width, gy + glyph.rows)), &glyph,
                                gx, gy});
                if (underlined) {
                    const long long top = baseline + metrics.underlineOffset;
                    // A mnemonic underline spans just that character's advance.
                    visit(Rule(pen, pen + advance, top, metrics.underlineThickness));
                }
            }
            pen += advance;
        });
        // The font's underline runs from the line's start to the final pen position, so it
        // includes glyphs that were skipped as out of sight.
        if (style_.underline) {
            visit(Rule(x_, pen, baseline + metrics.underlineOffset, metrics.underlineThickness));
        }
        if (style_.strikeOut) {
            // Strike-out sits above the baseline, so its offset is subtracted where the
            // underline's is added.
            visit(Rule(x_, pen, baseline - metrics.strikeoutOffset, metrics.strikeoutThickness));
        }
    }

private:
    long long Slack() const { return font_.Metrics().cell; }
    LinePiece Rule(long long left, long long right, long long top, long long thickness) const {
        return LinePiece{LinePiece::Kind::Rule, BoxIntersection(clip_, ClampedBox(left, top, right, top + thickness))};
    }

    FontInstance& font_;
    // The style and text are held by reference and by view, so a LineWalk must not outlive its
    // arguments. Every use below creates and finishes it within one call.
    const LineStyle& style_;
    std::string_view text_;
    long long x_, y_;
    PixelBox clip_, reach_;
    long long width_;
};

}  // namespace

std::vector<LinePiece> LinePieces(const DeviceContext& dc, FontInstance& font, const LineStyle& style,
                                  std::string_view text, long long x, long long y, const PixelBox& clip) {
    std::vector<LinePiece> pieces;
    // A background piece is produced only in OPAQUE mode, so LinePieces, LineInk and DrawLine all
    // agree on whether the cell is filled.
    LineWalk(dc.target, font, style, text, x, y, clip).Pieces(dc.bkMode == OPAQUE, [&](const LinePiece& piece) {
        pieces.push_back(piece);
    });
    return pieces;
}

PixelBox LineInk(const DeviceContext& dc, FontInstance& font, const LineStyle& style, std::string_view text,
                 long long x, long long y, const PixelBox& clip) {
    PixelBox ink;
    LineWalk(dc.target, font, style, text, x, y, clip).Pieces(dc.bkMode == OPAQUE, [&](const LinePiece& piece) {
        // The ink grows to cover each piece's already-clipped box.
        ink = BoxUnion(ink, piece.box);
    });
    return ink;
}

void DrawLine(const DeviceContext& dc, FontInstance& font, const LineStyle& style, std::string_view text,
              long long x, long long y, const PixelBox& clip) {
    const LineWalk walk(dc.target, font, style, text, x, y, clip);
    // The text colour is converted once to the 16-bit R5G6B5 form and reused for every glyph and
    // rule.
    const std::uint16_t colour = ColorRefToR5G6B5(dc.textColour);
    walk.Pieces(dc.bkMode == OPAQUE, [&](const LinePiece& piece) {
        switch (piece.kind) {
        case LinePiece::Kind::Background:
            FillBox(dc.target, piece.box, ColorRefToR5G6B5(dc.bkColour));
            break;
        case LinePiece::Kind::Glyph:
            // The glyph is blended against the walk's whole clip rather than its piece box.
            BlendGlyph(dc.target, *piece.glyph, piece.gx, piece.gy, walk.Clip(), colour);
            break;
        case LinePiece::Kind::Rule:
            FillBox(dc.target, piece.box, colour);
            break;
        }
    });
}

}  // namespace platform::gdi

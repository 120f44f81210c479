#include "platform/gdi/text_line.h"

#include "platform/core/pixels.h"

namespace platform::gdi {

long long MeasureLine(const FontInstance& font, std::string_view text, bool prefixes) {
    if (!prefixes) {
        return font.MeasureWidth(text);
    }
    long long width = 0;
    ForEachShownCharacter(text, true, [&](unsigned char c, bool) { width += font.Advance(c); });
    return width;
}

namespace {

// The target's hook was told of the line's ink before it; anything written beyond it (which the
// reckoning should never miss) is told on its own.
void WillWrite(const PixelTarget& target, const ClipBox& ink, const ClipBox& box) {
    if (target.hook != nullptr && !box.Empty() && !Contains(ink, box)) {
        target.hook->BeforeWrite(ToPixelBox(box));
    }
}

}  // namespace

namespace {

// Glyph ink may reach a little outside the cell (accents, italic overhang): a cell's height of
// slack on every side is allowed for before deciding the whole line is out of sight.
long long Slack(const SizeMetrics& metrics) { return metrics.cell; }

ClipBox ReachOf(const PixelTarget& target, const SizeMetrics& metrics, long long width, long long x, long long y,
                const ClipBox& clip) {
    const long long slack = Slack(metrics);
    return Intersect(Intersect(clip, SurfaceBox(target)),
                     {x - slack, y - slack, x + width + slack, y + metrics.cell + slack});
}

}  // namespace

ClipBox LineInk(const PixelTarget& target, FontInstance& font, const LineStyle& style, std::string_view text,
                long long x, long long y, const ClipBox& clipIn) {
    // The same walk as DrawLine's, adding up the boxes it writes into instead of writing.
    const ClipBox clip = Intersect(clipIn, SurfaceBox(target));
    const SizeMetrics& metrics = font.Metrics();
    const long long width = MeasureLine(font, text, style.prefixes);
    const long long slack = Slack(metrics);
    if (ReachOf(target, metrics, width, x, y, clip).Empty()) {
        return ClipBox{0, 0, 0, 0};
    }
    ClipBox ink{0, 0, 0, 0};
    if (style.opaque) {
        ink = Intersect(clip, {x, y, x + width, y + metrics.cell});
    }
    const long long baseline = y + metrics.ascent;
    long long pen = x;
    ForEachShownCharacter(text, style.prefixes, [&](unsigned char c, bool underlined) {
        const int advance = font.Advance(c);
        if (pen + advance + slack >= clip.left && pen - slack < clip.right) {
            const GlyphBitmap& glyph = font.Glyph(c);
            const long long gx = pen + glyph.left, gy = baseline - glyph.top;
            ink = Grow(ink, Intersect(clip, {gx, gy, gx + glyph.width, gy + glyph.rows}));
            if (underlined) {
                const long long top = baseline + metrics.underlineOffset;
                ink = Grow(ink, Intersect(clip, {pen, top, pen + advance, top + metrics.underlineThickness}));
            }
        }
        pen += advance;
    });
    if (style.underline) {
        const long long top = baseline + metrics.underlineOffset;
        ink = Grow(ink, Intersect(clip, {x, top, pen, top + metrics.underlineThickness}));
    }
    if (style.strikeOut) {
        const long long top = baseline - metrics.strikeoutOffset;
        ink = Grow(ink, Intersect(clip, {x, top, pen, top + metrics.strikeoutThickness}));
    }
    return ink;
}

void DrawLine(const DeviceContext& dc, FontInstance& font, const LineStyle& style, std::string_view text,
              long long x, long long y, const ClipBox& clipIn, ClipBox* wrote) {
    const bool prefixes = style.prefixes;
    const ClipBox clip = Intersect(clipIn, SurfaceBox(dc.target));
    const SizeMetrics& metrics = font.Metrics();
    const long long width = MeasureLine(font, text, prefixes);
    const ClipBox cell{x, y, x + width, y + metrics.cell};
    const long long slack = Slack(metrics);
    const ClipBox reach = ReachOf(dc.target, metrics, width, x, y, clip);
    if (reach.Empty()) {
        return;
    }
    // Whoever keeps drawings on the target hears first where the line will write.
    ClipBox ink{0, 0, 0, 0};
    if (dc.target.hook != nullptr) {
        LineStyle inkStyle = style;
        inkStyle.opaque = dc.bkMode == OPAQUE;
        ink = LineInk(dc.target, font, inkStyle, text, x, y, clip);
        if (!ink.Empty()) {
            dc.target.hook->BeforeWrite(ToPixelBox(ink));
        }
    }
    ClipBox drawn{0, 0, 0, 0};  // told to the target's record at the end, as one box for the line
    if (dc.bkMode == OPAQUE) {
        drawn = Intersect(clip, cell);
        FillBox(dc.target, drawn, ColorRefToR5G6B5(dc.bkColour));
    }
    const std::uint16_t colour = ColorRefToR5G6B5(dc.textColour);
    // Where the pixels under a glyph are known to hold one colour (nothing drawn there since), the
    // glyph's rows come finished over that colour. Asked once for all the line may reach, and
    // glyph by glyph only where that is not clean.
    const PixelDamage* known = dc.bkMode == TRANSPARENT && dc.target.damage != nullptr && dc.target.damage->Known()
                                   ? dc.target.damage
                                   : nullptr;
    const bool reachClean = known != nullptr && !known->Meets(ToPixelBox(reach));
    const long long baseline = y + metrics.ascent;
    long long pen = x;
    ForEachShownCharacter(text, prefixes, [&](unsigned char c, bool underlined) {
        const int advance = font.Advance(c);
        if (pen + advance + slack >= clip.left && pen - slack < clip.right) {
            const GlyphBitmap& glyph = font.Glyph(c);
            const long long gx = pen + glyph.left, gy = baseline - glyph.top;
            const ClipBox under = Intersect(clip, {gx, gy, gx + glyph.width, gy + glyph.rows});
            WillWrite(dc.target, ink, under);
            const bool clean = known != nullptr && Intersect(under, drawn).Empty() &&
                               ((reachClean && Contains(reach, under)) || !known->Meets(ToPixelBox(under)));
            drawn = Grow(drawn, clean ? CopyFinishedGlyph(dc.target, glyph, gx, gy, clip, colour, known->Pixel())
                                      : BlendGlyph(dc.target, glyph, gx, gy, clip, colour));
            if (underlined) {
                const long long top = baseline + metrics.underlineOffset;
                const ClipBox line = Intersect(clip, {pen, top, pen + advance, top + metrics.underlineThickness});
                WillWrite(dc.target, ink, line);
                FillBox(dc.target, line, colour);
                drawn = Grow(drawn, line);
            }
        }
        pen += advance;
    });
    if (style.underline) {
        const long long top = baseline + metrics.underlineOffset;
        const ClipBox line = Intersect(clip, {x, top, pen, top + metrics.underlineThickness});
        WillWrite(dc.target, ink, line);
        FillBox(dc.target, line, colour);
        drawn = Grow(drawn, line);
    }
    if (style.strikeOut) {
        const long long top = baseline - metrics.strikeoutOffset;
        const ClipBox line = Intersect(clip, {x, top, pen, top + metrics.strikeoutThickness});
        WillWrite(dc.target, ink, line);
        FillBox(dc.target, line, colour);
        drawn = Grow(drawn, line);
    }
    if (wrote != nullptr) {
        *wrote = drawn;
    } else {
        MarkDrawn(dc.target, drawn);
    }
}

}  // namespace platform::gdi

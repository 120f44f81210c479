/*
 * Draws controls straight into a 16-bit R5G6B5 pixel target. Every direct write goes through
 * FillBox, Blend or the focus mark's inversion, and each is limited to both the canvas clip
 * rectangle and the target's own bounds. Ring makes the one-pixel outlines that FrameBox, Edge3D
 * and ButtonFace stack on each other. FillDisc turns sampled coverage into a blend, and FocusMark
 * inverts pixels in place. Text and MeasureText draw through the GDI DC on the same pixels; each
 * selects its font for the one call and puts the previous object back afterwards.
 */
#include "platform/dialog/dialog_canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/pixels.h"
#include "platform/wingdi.h"

namespace platform::dialog {

namespace {

// Intersects the box with the clip rectangle and then with the target's bounds, so a control lying
// partly off the picture never writes out of range. For example, box {-5,0,10,10} with clip
// {0,0,100,100} gives {0,0,10,10}.
PixelBox Clipped(const Canvas& canvas, const RECT& box) {
    const RECT& c = canvas.clip;
    return BoxIntersection(BoxIntersection({box.left, box.top, box.right, box.bottom}, {c.left, c.top, c.right, c.bottom}),
                           TargetBox(canvas.target));
}

// The same two limits for a single pixel, with right and bottom exclusive as in RECT.
bool Inside(const Canvas& canvas, int x, int y) {
    const RECT& c = canvas.clip;
    return x >= c.left && x < c.right && y >= c.top && y < c.bottom && x >= 0 && y >= 0 &&
           x < canvas.target.width && y < canvas.target.height;
}

// Does no bounds check of its own, so every caller tests Inside first.
std::uint16_t& At(const Canvas& canvas, int x, int y) { return *PixelAt(canvas.target, x, y); }

void Blend(const Canvas& canvas, int x, int y, COLORREF colour, double alpha) {
    if (!Inside(canvas, x, y) || alpha <= 0.0) {
        return;
    }
    // The pixel under the colour is widened to 8 bits per channel, mixed, and narrowed back to
    // R5G6B5.
    const Rgb8 under = ExpandR5G6B5(At(canvas, x, y));
    // COLORREF holds red in its low byte, then green, then blue.
    const auto mix = [alpha, colour](int from, int shift) {
        const int to = static_cast<int>((colour >> shift) & 0xFF);
        // Alpha above 1 counts as 1. For example, a channel going from 0 to 255 at alpha 0.5 gives
        // lround(127.5) = 128.
        return static_cast<int>(std::lround(from + (to - from) * std::min(alpha, 1.0)));
    };
    At(canvas, x, y) = ColorRefToR5G6B5(RGB(mix(under.r, 0), mix(under.g, 8), mix(under.b, 16)));
}

// TRANSPARENT leaves the pixels behind the glyphs as they are. Returns the font that was selected
// before, or nullptr when no font is given, in which case the caller restores nothing.
HGDIOBJ SelectTextState(const Canvas& canvas, HFONT font, COLORREF colour) {
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, colour);
    return font != nullptr ? SelectObject(canvas.dc, font) : nullptr;
}

}  // namespace

void FillBox(const Canvas& canvas, const RECT& box, COLORREF colour) {
    platform::FillBox(canvas.target, Clipped(canvas, box), ColorRefToR5G6B5(colour));
}

namespace {

// The one-pixel ring just inside the box: top and left lines first, so the bottom-right corner is
// the dark colour's.
void Ring(const Canvas& canvas, const RECT& r, COLORREF lit, COLORREF dark) {
    // For box {0,0,4,4}, the lit colour covers row 0 and column 0, and the dark colour covers row
    // 3 and column 3.
    FillBox(canvas, RECT{r.left, r.top, r.right, r.top + 1}, lit);
    FillBox(canvas, RECT{r.left, r.top, r.left + 1, r.bottom}, lit);
    FillBox(canvas, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
    FillBox(canvas, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

}  // namespace

void FrameBox(const Canvas& canvas, const RECT& box, COLORREF colour) { Ring(canvas, box, colour, colour); }

void Edge3D(const Canvas& canvas, const RECT& box, bool sunken) {
    // The outer ring, then the inner: raised lit at the top left, sunken the other way round.
    Ring(canvas, box, sunken ? kShadow : kHilight, sunken ? kHilight : kDarkShadow);
    // The inner ring is inset one pixel on every side, so the two rings together take a two-pixel
    // border.
    Ring(canvas, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, sunken ? kDarkShadow : kLight,
         sunken ? kLight : kShadow);
}

RECT ButtonFace(const Canvas& canvas, const RECT& box, bool pressed) {
    FillBox(canvas, box, kFace);
    if (!pressed) {
        Edge3D(canvas, box, false);
        return box;
    }
    // Pushed in is flat: one shadow ring rather than the raised edge's two.
    FrameBox(canvas, box, kShadow);
    // The label box moves with the face, one pixel right and down.
    RECT label = box;
    OffsetRectBy(label, 1, 1);
    return label;
}

void FocusMark(const Canvas& canvas, const RECT& box) {
    if (box.right <= box.left || box.bottom <= box.top) {
        return;
    }
    // The parity of x + y makes a checkerboard tied to target coordinates. XOR with 0xFFFF inverts
    // all 16 bits, so drawing the mark twice removes it.
    const auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0 && Inside(canvas, x, y)) {
            At(canvas, x, y) ^= 0xFFFF;
        }
    };
    for (LONG x = box.left; x < box.right; ++x) {
        dot(x, box.top);
        // A box one pixel tall has only one row; inverting it twice would undo the mark.
        if (box.bottom - 1 != box.top) {
            dot(x, box.bottom - 1);
        }
    }
    // The corners already belong to the top and bottom rows, so the sides run strictly between
    // them, and no corner is inverted twice.
    for (LONG y = box.top + 1; y < box.bottom - 1; ++y) {
        dot(box.left, y);
        if (box.right - 1 != box.left) {
            dot(box.right - 1, y);
        }
    }
}

void FillDisc(const Canvas& canvas, double cx, double cy, double radius, COLORREF colour) {
    // Coverage from a 4 x 4 grid of samples in each pixel around the edge.
    const int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
    const int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4.0 - cx, dy = y + (sy + 0.5) / 4.0 - cy;
                    covered += dx * dx + dy * dy <= radius * radius ? 1 : 0;
                }
            }
            // A pixel with all 16 samples inside gets the exact colour. One with none inside is
            // skipped, because Blend ignores an alpha of 0.
            Blend(canvas, x, y, colour, covered / 16.0);
        }
    }
}

void Arrow(const Canvas& canvas, const RECT& box, bool up, int width, COLORREF colour) {
    // For width 7 there are 4 rows, with insets 3, 2, 1, 0 when pointing up, so the tip is 1 pixel
    // wide. For width 8 the tip row, inset 3, is 2 pixels wide.
    const int rows = (width + 1) / 2;
    const int left = static_cast<int>(box.left + (box.right - box.left - width) / 2);
    const int top = static_cast<int>(box.top + (box.bottom - box.top - rows) / 2);
    for (int row = 0; row < rows; ++row) {
        const int inset = up ? rows - 1 - row : row;  // the tip row is one pixel (or two) wide
        FillBox(canvas, RECT{left + inset, top + row, left + width - inset, top + row + 1}, colour);
    }
}

int Text(const Canvas& canvas, HFONT font, const char* text, RECT box, UINT format, COLORREF colour) {
    // DrawTextA clips to the box, which the controls keep inside themselves.
    HGDIOBJ previous = SelectTextState(canvas, font, colour);
    const int result = DrawTextA(canvas.dc, text, -1, &box, format);
    if (previous != nullptr) {
        SelectObject(canvas.dc, previous);
    }
    return result;
}

SIZE MeasureText(const Canvas& canvas, HFONT font, const char* text, UINT format) {
    HGDIOBJ previous = SelectTextState(canvas, font, kText);
    RECT box{0, 0, 0, 0};
    // The box starts empty at the origin, and DT_CALCRECT makes DrawTextA fill in the text's
    // extent instead of drawing. The alignment flags are cleared because only the size is wanted.
    DrawTextA(canvas.dc, text, -1, &box, (format | DT_CALCRECT) & ~static_cast<UINT>(DT_CENTER | DT_VCENTER));
    if (previous != nullptr) {
        SelectObject(canvas.dc, previous);
    }
    return SIZE{box.right - box.left, box.bottom - box.top};
}

}  // namespace platform::dialog

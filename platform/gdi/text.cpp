// The text calls: DrawTextA (measuring and drawing, alignment, & prefixes),
// TextOutA, GetTextMetricsA and GetTextExtentPoint32A.
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/line_drawing.h"
#include "platform/wingdi.h"

namespace {

using platform::gdi::DeviceContext;
using platform::gdi::FontInstance;

// Lookup's result: the DC, its selected font at its size, and a style. Lookup fills the style's
// underline and strike-out; prefixes stay off until DrawTextA sets them.
struct DcFont {
    DeviceContext* dc = nullptr;
    std::shared_ptr<FontInstance> font;  // shared: a line the surface keeps holds it
    platform::gdi::LineStyle style;
};

// The DC and its font at their size; both null when either is missing.
DcFont Lookup(HDC handle) {
    DcFont found;
    found.dc = platform::gdi::FindDeviceContext(handle);
    if (found.dc == nullptr) {
        // Returning {} instead of `found` clears dc as well, so callers that test only dc also
        // reject a DC whose font cannot be found.
        return {};
    }
    found.font = platform::gdi::SelectedFontInstance(*found.dc);
    if (found.font == nullptr) {
        return {};
    }
    const platform::gdi::GdiObject* object = platform::gdi::FindGdiObject(found.dc->font);
    // The logical font's flags become the style that DrawLine turns into rules across the line.
    found.style.underline = object->font.underline != 0;
    found.style.strikeOut = object->font.strikeOut != 0;
    return found;
}

// Out-of-range sums are pinned rather than wrapped, e.g. a left of 2,147,483,000 plus a width of
// 1,000 becomes 2,147,483,647.
LONG ClampToLong(long long value) { return static_cast<LONG>(std::clamp<long long>(value, INT_MIN, INT_MAX)); }

// Visits the lines of a text: one line when single-line, else split at CR LF, LF or CR.
template <typename Visit>
void ForEachLine(std::string_view text, bool singleLine, Visit visit) {
    if (singleLine) {
        visit(text);
        return;
    }
    std::size_t start = 0;
    // The loop runs to i == size, so the last line is visited even when empty. "a\n" gives "a" and
    // "", and empty text gives one empty line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
            visit(text.substr(start, i - start));
            // A CR LF pair is one break. A lone CR, a lone LF, or LF followed by CR each count as
            // separate breaks.
            if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
}

}  // namespace

// Measures every line first to get the widest width and the total height. With DT_CALCRECT it only
// grows the rectangle; otherwise it places each line and draws it. It returns 0 when the DC, text
// or rectangle is missing.
int DrawTextA(HDC handle, LPCSTR text, int length, RECT* rect, UINT format) {
    DcFont found = Lookup(handle);
    if (found.dc == nullptr || text == nullptr || rect == nullptr) {
        return 0;
    }
    // A negative length means the text is NUL-terminated.
    const std::string_view all(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length));
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    found.style.prefixes = (format & DT_NOPREFIX) == 0;
    const long long lineHeight = found.font->Metrics().cell;

    long long width = 0;
    long long lines = 0;
    ForEachLine(all, singleLine, [&](std::string_view line) {
        width = std::max(width, platform::gdi::MeasureLine(*found.font, line, found.style.prefixes));
        ++lines;
    });
    const long long height = lines * lineHeight;
    // Left and top are kept. For example, a rectangle at (10, 20) whose widest line is 57 and that
    // holds 2 lines of 16 gets right 67 and bottom 52, and the call returns 32.
    if ((format & DT_CALCRECT) != 0) {
        rect->right = ClampToLong(static_cast<long long>(rect->left) + width);
        rect->bottom = ClampToLong(static_cast<long long>(rect->top) + height);
        return static_cast<int>(std::min<long long>(height, INT_MAX));
    }

    // Vertical placement applies to a single line only, as the alignment flags promise.
    long long top = rect->top;
    // For example, top 0, bottom 30 and a height of 16 give a top of 7. DT_VCENTER is tested
    // first, so it wins over DT_BOTTOM.
    if (singleLine && (format & DT_VCENTER) != 0) {
        top = rect->top + (static_cast<long long>(rect->bottom) - rect->top - height) / 2;
    } else if (singleLine && (format & DT_BOTTOM) != 0) {
        top = rect->bottom - height;
    }
    // With DT_NOCLIP the clip spans the whole int range, and the line is still cut to the target
    // when it is drawn.
    platform::PixelBox clip{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    if ((format & DT_NOCLIP) == 0) {
        clip = {rect->left, rect->top, rect->right, rect->bottom};
    }
    long long y = top;
    ForEachLine(all, singleLine, [&](std::string_view line) {
        // Each line is measured again for its own alignment. For example, left 0, right 100 and a
        // width of 41 centre at 29. DT_CENTER wins over DT_RIGHT.
        const long long lineWidth = platform::gdi::MeasureLine(*found.font, line, found.style.prefixes);
        long long x = rect->left;
        if ((format & DT_CENTER) != 0) {
            x = rect->left + (static_cast<long long>(rect->right) - rect->left - lineWidth) / 2;
        } else if ((format & DT_RIGHT) != 0) {
            x = rect->right - lineWidth;
        }
        // The line is drawn at once, or handed to the DC's keeper when it has one.
        platform::gdi::DrawOrKeepLine(*found.dc, found.font, found.style, line, x, y, clip);
        y += lineHeight;
    });
    // Like GDI, with a lowered line the result reaches from the rectangle's top to the text's bottom.
    const long long result = top != rect->top ? top - rect->top + height : height;
    // A line raised above the rectangle can make the sum negative, so it is clamped at 0.
    // DT_BOTTOM with a rectangle from 0 to 10 and a height of 16 gives a top of -6 and a result of
    // 10.
    return static_cast<int>(std::clamp<long long>(result, 0, INT_MAX));
}

// No prefixes apply here, because Lookup leaves them off. Zero length succeeds and draws nothing,
// and the clip is the whole target.
BOOL TextOutA(HDC handle, int x, int y, LPCSTR text, int length) {
    DcFont found = Lookup(handle);
    if (found.dc == nullptr || length < 0 || (text == nullptr && length > 0)) {
        return FALSE;
    }
    if (length > 0) {
        platform::gdi::DrawOrKeepLine(*found.dc, found.font, found.style,
                                      std::string_view(text, static_cast<std::size_t>(length)), x, y,
                                      platform::TargetBox(found.dc->target));
    }
    return TRUE;
}

BOOL GetTextMetricsA(HDC handle, TEXTMETRICA* metrics) {
    const DcFont found = Lookup(handle);
    if (found.dc == nullptr || metrics == nullptr) {
        return FALSE;
    }
    // Only these fields are written; the rest of *metrics keeps what the caller had there.
    const platform::gdi::SizeMetrics& m = found.font->Metrics();
    metrics->tmHeight = m.cell;
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    metrics->tmInternalLeading = m.internalLeading;
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.aveCharWidth;
    metrics->tmMaxCharWidth = m.maxCharWidth;
    metrics->tmWeight = found.font->FaceWeight();
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC handle, LPCSTR text, int length, SIZE* size) {
    const DcFont found = Lookup(handle);
    if (found.dc == nullptr || size == nullptr || length < 0 || (text == nullptr && length > 0)) {
        return FALSE;
    }
    // The width comes from the font directly, with no & handling. cy is the cell height even for
    // empty text.
    const long long width = length > 0 ? found.font->MeasureWidth(std::string_view(text, static_cast<std::size_t>(length))) : 0;
    size->cx = static_cast<LONG>(std::min<long long>(width, INT_MAX));
    size->cy = found.font->Metrics().cell;
    return TRUE;
}

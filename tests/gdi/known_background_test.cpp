// Text on a surface that knows where it was drawn into: over pixels known to hold one colour the
// glyphs come as finished rows, elsewhere they are blended. Either way the pixels must be those of
// the same text drawn on a surface that knows nothing, and every line must be on the record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/pixel_damage.h"
#include "tests/gdi/gdi_canvas.h"

namespace {

constexpr int kW = 160, kH = 90;
constexpr std::uint16_t kBackground = 0x0210;

void Line(HDC dc, int x, int y, const char* text, COLORREF colour, int height, bool underline = false,
          int mode = TRANSPARENT, bool italic = false) {
    HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, italic, underline, FALSE, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, mode);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc, previous);
    DeleteObject(font);
}

TEST(KnownBackground, TextMatchesTextOnASurfaceThatKnowsNothing) {
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
    };
    const std::vector<Case> cases = {
        {"one line in the clear", [](HDC dc) { Line(dc, 10, 10, "00:01:02.345", 0x00ffffff, 20); }},
        {"lines on top of each other, the second over the first",
         [](HDC dc) {
             Line(dc, 10, 10, "Warning", 0x00000080, 30);
             Line(dc, 14, 16, "Warning", 0x00ffffff, 30);
         }},
        {"rows close enough for their glyphs to meet", [](HDC dc) {
             for (int row = 0; row < 8; ++row) {
                 Line(dc, 2, row * 11, "00042 fps:60.0 Wjgy", 0, 14);
             }
         }},
        {"cut by every edge, underlined", [](HDC dc) {
             Line(dc, -7, -6, "cut at the top left", 0x0000ff00, 18, true);
             Line(dc, 120, 78, "bottom right", 0x00ff0000, 18, true);
         }},
        {"italic glyphs whose ink reaches into their neighbours' rows",
         [](HDC dc) { Line(dc, 5, 5, "__XX_MW", 0x00ffffff, 40, false, TRANSPARENT, true); }},
        {"over a drawn box, and opaque", [](HDC dc) {
             const RECT box{40, 30, 90, 60};
             HBRUSH brush = CreateSolidBrush(0x000000ff);
             FillRect(dc, &box, brush);
             DeleteObject(brush);
             Line(dc, 30, 35, "over the box", 0x00ffffff, 16);
             Line(dc, 30, 60, "opaque", 0x00000000, 16, false, OPAQUE);
             Line(dc, 32, 62, "opaque", 0x00ffffff, 16);
         }},
    };
    for (const Case& c : cases) {
        gditest::Canvas plain(kW, kH, kBackground), known(kW, kH, kBackground);
        platform::PixelDamage damage;
        damage.SetUniform(kBackground);
        platform::PixelTarget target = known.Target();
        target.damage = &damage;
        HDC dc = platform::CreateSurfaceDC(target);
        c.draw(plain.dc);
        c.draw(dc);
        platform::DeleteSurfaceDC(dc);
        EXPECT_EQ(known.memory, plain.memory) << c.name;
        // Every pixel that changed lies in a box on the record.
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (known.At(x, y) != kBackground) {
                    ASSERT_TRUE(damage.Meets(platform::PixelBox{x, y, x + 1, y + 1}))
                        << c.name << ": (" << x << ", " << y << ") changed off the record";
                }
            }
        }
    }
}

}  // namespace

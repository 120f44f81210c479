// The moving bars: ten quads through Direct3D, then two centred text rows
// through GDI on the back buffer's device context, over the bars.
#include "patterns/moving_bars.h"

#include <cstdio>

#include "app/run_state.h"
#include "patterns/back_buffer_dc.h"
#include "patterns/viewport.h"
#include "setup/graphics_handles.h"

namespace {

// BarColour indexes this modulo 3, so the colours cycle red, green, blue.
constexpr D3DCOLOR kBarColours[3] = {0xffff0000, 0xff00ff00, 0xff0000ff};
constexpr COLORREF kTextColour = 0x00000000;
constexpr COLORREF kWarningColour = 0x00000080;
// Pixels between the first row's bottom and the second row's top.
constexpr std::int32_t kRowGap = 4;

void SetCorner(ScreenVertex& vertex, float x, float y) {
    vertex.x = x;
    vertex.y = y;
}

}  // namespace

// Adding the frame counter shifts every bar's colour by one each frame; e.g. frameCounter 4 and j
// 1 give (4 + 1) % 3 = 2, blue.
D3DCOLOR BarColour(std::uint32_t frameCounter, int j) {
    return kBarColours[(frameCounter + static_cast<std::uint32_t>(j)) % 3];
}

int DrawMovingBars(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    IDirect3DDevice9* device = g_Graphics.device;

    // Vertex order left-top, left-bottom, right-top, right-bottom: a strip of two triangles.
    ScreenVertex quad[4];
    // z and rhw are the same for every corner of every bar, so they are set once; each bar only
    // rewrites x, y and diffuse.
    for (ScreenVertex& vertex : quad) {
        vertex.z = 1.0f;
        vertex.rhw = 1.0f;
    }
    const std::uint32_t frameCounter = g_RunState.FrameCounter;
    for (int j = 0; j < kBarsInBand; ++j) {
        // Every bar runs the viewport's full height; only its left and right edges depend on the
        // frame and j.
        const BarEdges edges = BarEdgesOf(x, width, BarPosition(frameCounter, j));
        const auto left = static_cast<float>(edges.left);
        const auto right = static_cast<float>(edges.right);
        const auto top = static_cast<float>(y);
        const auto bottom = static_cast<float>(y + height);
        SetCorner(quad[0], left, top);
        SetCorner(quad[1], left, bottom);
        SetCorner(quad[2], right, top);
        SetCorner(quad[3], right, bottom);
        const D3DCOLOR colour = BarColour(frameCounter, j);
        for (ScreenVertex& vertex : quad) {
            vertex.diffuse = colour;
        }
        // Each bar is drawn in its own call, since the one quad array is rewritten for the next
        // bar.
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    }

    const std::int32_t cx = x + width / 2;
    IDirect3DSurface9* backBuffer = nullptr;
    // Text goes on only after all bars are drawn, so it lies over them; with no device context the
    // bars stay and the frame still returns 1.
    HDC dc = AcquireBackBufferDC(device, &backBuffer);
    if (dc == nullptr) {
        return 1;
    }

    const FontCell cell = BarsFont(width, height);
    HFONT font = CreateFontA(cell.height, cell.width, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN,
                             nullptr);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kTextColour);

    const TimeCode time = TimeCodeFromElapsed(g_RunState.ElapsedMs);
    char text[256];
    std::snprintf(text, sizeof text, "%05d %02d:%02d:%02d.%03d %.1ffps", static_cast<int>(frameCounter),
                  static_cast<int>(time.Hours), static_cast<int>(time.Minutes), static_cast<int>(time.Seconds),
                  static_cast<int>(time.Milliseconds), static_cast<double>(g_RunState.Fps));
    // The returned value is taken as the first row's height and places the second row.
    const int th1 = DrawCentredLine(dc, text, cx, y);

    const std::int32_t top2 = y + th1 + kRowGap;
    // While WarningCountdown is nonzero the second row reads "Warning" in the warning colour
    // instead of the size, e.g. "1920x1080".
    if (g_RunState.WarningCountdown != 0) {
        SetTextColor(dc, kWarningColour);
        lstrcpyA(text, "Warning");
    } else {
        wsprintfA(text, "%dx%d", width, height);
    }
    DrawCentredLine(dc, text, cx, top2);

    // The previous font goes back into the device context before this one is deleted, and the
    // context is released last.
    SelectObject(dc, previousFont);
    DeleteObject(font);
    ReleaseBackBufferDC(backBuffer, dc);
    return 1;
}

// The same pictures drawn by Cairo, the yardstick for the tool's own drawing: an RGB16_565 image
// surface as the back buffer, the same face files at the same em sizes, the same geometry (taken
// from the patterns' own functions), aliased fills like the tool's triangles, grey anti-aliased
// text with light hinting, and the log drawn off screen and copied, as the tool does.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "app/run_state.h"
#include "bench/frames/frame_sizes.h"
#include "bench/frames/statistics.h"
#include "patterns/clock_dial.h"
#include "patterns/moving_bars.h"
#include "patterns/viewport.h"
#include "platform/gdi/font_cache.h"
#include "platform/wingdi.h"

namespace frames {

namespace {

// A font as the tool asks for it (the logical height and width of CreateFontA), answered by the
// tool's own font mapping, then made a Cairo scaled font at the em sizes the tool computed.
struct PeerFont {
    cairo_scaled_font_t* scaled = nullptr;
    int ascent = 0;
    int cell = 0;  // the line height the tool's text measures
};

std::map<std::tuple<int, int, int>, PeerFont>& Fonts() {
    static std::map<std::tuple<int, int, int>, PeerFont> fonts;
    return fonts;
}

// Each case starts as a fresh program would: no fonts, no glyphs cached. Left in place, the
// glyphs of the other cases' sizes crowd Cairo's caches and its large glyphs are drawn afresh
// every frame, which would measure the run's history rather than the picture.
void ForgetFonts() {
    for (auto& [key, font] : Fonts()) {
        cairo_scaled_font_destroy(font.scaled);
    }
    Fonts().clear();
    cairo_debug_reset_static_data();
}

const PeerFont& FontFor(int height, int width, int weight) {
    PeerFont& font = Fonts()[{height, width, weight}];
    if (font.scaled != nullptr) {
        return font;
    }
    std::string reason;
    const auto instance = platform::gdi::AcquireFontInstance(
        platform::gdi::FontRequest{"", weight, false, FIXED_PITCH | FF_MODERN}, height, width, reason);
    if (instance == nullptr) {
        std::fprintf(stderr, "no font for the Cairo peer: %s\n", reason.c_str());
        std::abort();
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(instance->FaceFile().c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    cairo_matrix_t matrix, identity;
    cairo_matrix_init_scale(&matrix, instance->Metrics().emX, instance->Metrics().emY);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    font.scaled = cairo_scaled_font_create(face, &matrix, &identity, options);
    font.ascent = instance->Metrics().ascent;
    font.cell = instance->Metrics().cell;
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    return font;
}

constexpr int kWarmUpFrames = 10;

void SetColour(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// One line with the top of its cell at y, starting at x.
void ShowLine(cairo_t* cr, const PeerFont& font, const char* text, double x, double y) {
    cairo_set_scaled_font(cr, font.scaled);
    cairo_move_to(cr, x, y + font.ascent);
    cairo_show_text(cr, text);
}

// One line centred on cx, its width measured first, as the tool measures before it draws.
void ShowCentred(cairo_t* cr, const PeerFont& font, const char* text, double cx, double y) {
    cairo_text_extents_t extents;
    cairo_set_scaled_font(cr, font.scaled);
    cairo_text_extents(cr, text, &extents);
    ShowLine(cr, font, text, cx - static_cast<int>(extents.x_advance) / 2, y);
}

struct FrameText {
    char timeCode[32];
    char counter[16];
    char fps[16];
};

FrameText TextOf(std::uint32_t frame) {
    FrameText text;
    const std::uint32_t ms = frame * 50 / 3;
    std::snprintf(text.timeCode, sizeof text.timeCode, "%02u:%02u:%02u.%03u", ms / 3600000 % 100, ms / 60000 % 60,
                  ms / 1000 % 60, ms % 1000);
    std::snprintf(text.counter, sizeof text.counter, "%05u", frame % 100000);
    std::snprintf(text.fps, sizeof text.fps, "%.1f", 60.0);
    return text;
}

void DrawOverlay(cairo_t* cr, ScreenSize size) {
    const PeerFont& font = FontFor(16, 0, FW_NORMAL);
    cairo_text_extents_t extents;
    SetColour(cr, 0xFF0000);
    cairo_set_scaled_font(cr, font.scaled);
    cairo_text_extents(cr, "Ver.1.4", &extents);
    ShowLine(cr, font, "Ver.1.4", size.width - static_cast<int>(extents.x_advance), size.height - 16);
    cairo_text_extents(cr, "Press ESC to exit", &extents);
    ShowLine(cr, font, "Press ESC to exit", 0, size.height - 16);
}

void DrawClock(cairo_t* cr, const Viewport& v, std::uint32_t frame) {
    const DialShape dial = DialShapeOf(v.x, v.y, v.width, v.height);
    ScreenVertex vertices[kDialVertices];
    BuildDialTicks(dial, frame % 60, vertices);
    for (int i = 0; i < kDialTicks; ++i) {
        const ScreenVertex* tick = &vertices[i * kTickVertices];
        cairo_move_to(cr, tick[0].x, tick[0].y);
        cairo_line_to(cr, tick[1].x, tick[1].y);
        cairo_line_to(cr, tick[5].x, tick[5].y);
        cairo_line_to(cr, tick[2].x, tick[2].y);
        cairo_close_path(cr);
        SetColour(cr, tick[0].diffuse);
        cairo_fill(cr);
    }
    const PeerFont& font = FontFor(dial.r / 5, dial.r / 10, FW_BOLD);
    const FrameText text = TextOf(frame);
    const int s = DialLineStep(dial.r);
    const int y0 = dial.cy - s / 2;
    char fps[32], size[32];
    std::snprintf(fps, sizeof fps, "%sfps", text.fps);
    std::snprintf(size, sizeof size, "%dx%d", v.width, v.height);
    SetColour(cr, 0xFFFFFF);
    ShowCentred(cr, font, text.timeCode, dial.cx, y0);
    ShowCentred(cr, font, text.counter, dial.cx, y0 - s);
    ShowCentred(cr, font, fps, dial.cx, y0 + s);
    ShowCentred(cr, font, size, dial.cx, y0 + 2 * s);
}

void DrawLog(cairo_t* cr, const Viewport& v, std::uint32_t frame) {
    cairo_rectangle(cr, v.x, v.y, v.width, v.height);
    SetColour(cr, 0xFFFFFF);
    cairo_fill(cr);
    const int rh = v.height / 30, cw = v.width / 60;
    const PeerFont& font = FontFor(rh, cw, FW_BOLD);
    SetColour(cr, 0x000000);
    // Steady running: the 30 newest lines, the other 30 empty.
    for (int i = 0; i < 60; ++i) {
        const std::uint32_t age = (frame + 60 - static_cast<std::uint32_t>(i)) % 60;
        if (age >= 30) {
            continue;
        }
        const FrameText text = TextOf(frame - age);
        char line[128];
        std::snprintf(line, sizeof line, "%s %s fps:%s", text.counter, text.timeCode, text.fps);
        const int column = i < 30 ? 0 : v.width / 2;
        ShowLine(cr, font, line, v.x + column + cw, v.y + (i % 30) * rh);
    }
}

void DrawBars(cairo_t* cr, const Viewport& v, std::uint32_t frame) {
    for (int j = 0; j < kBarsInBand; ++j) {
        const BarEdges edges = BarEdgesOf(v.x, v.width, BarPosition(frame, j));
        cairo_rectangle(cr, edges.left, v.y, edges.right - edges.left, v.height);
        SetColour(cr, BarColour(frame, j));
        cairo_fill(cr);
    }
    const PeerFont& font = FontFor(v.height / 16, v.width / 30, FW_BOLD);
    const FrameText text = TextOf(frame);
    char line[128], size[32];
    std::snprintf(line, sizeof line, "%s %s %sfps", text.counter, text.timeCode, text.fps);
    std::snprintf(size, sizeof size, "%dx%d", v.width, v.height);
    SetColour(cr, 0x000000);
    ShowCentred(cr, font, line, v.x + v.width / 2, v.y);
    ShowCentred(cr, font, size, v.x + v.width / 2, v.y + font.cell + 4);
}

struct Surface {
    cairo_surface_t* surface;
    cairo_t* cr;
    explicit Surface(ScreenSize size)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, size.width, size.height)),
          cr(cairo_create(surface)) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

void Paint(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetColour(cr, rgb);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void CairoFrame(benchmark::State& state, ScreenSize size, int pattern, int layout) {
    ForgetFonts();  // before any Cairo object of this case exists: the reset needs none alive
    Surface backBuffer(size);
    Surface offscreen(size);
    Viewport viewports[2];
    const int count = SplitScreen(layout, static_cast<std::uint32_t>(size.width),
                                  static_cast<std::uint32_t>(size.height), viewports);
    std::uint32_t frame = 1000;
    auto drawFrame = [&] {
        ++frame;
        if (pattern == ClockDial) {
            Paint(backBuffer.cr, 0x004080);
            for (int i = 0; i < count; ++i) {
                DrawClock(backBuffer.cr, viewports[i], frame);
            }
        } else if (pattern == FrameLog) {
            for (int i = 0; i < count; ++i) {
                DrawLog(offscreen.cr, viewports[i], frame);
            }
            cairo_surface_flush(offscreen.surface);
            cairo_set_operator(backBuffer.cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(backBuffer.cr, offscreen.surface, 0, 0);
            cairo_paint(backBuffer.cr);
            cairo_set_operator(backBuffer.cr, CAIRO_OPERATOR_OVER);
        } else {
            Paint(backBuffer.cr, 0xFFFFFF);
            for (int i = 0; i < count; ++i) {
                DrawBars(backBuffer.cr, viewports[i], frame);
            }
        }
        DrawOverlay(backBuffer.cr, size);
        cairo_surface_flush(backBuffer.surface);
    };
    // As the tool's frames are timed in steady running, so are these: glyphs cached, fonts made.
    for (int i = 0; i < kWarmUpFrames; ++i) {
        drawFrame();
    }
    for (auto _ : state) {
        drawFrame();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(backBuffer.surface));
        benchmark::ClobberMemory();
    }
}

}  // namespace

void RegisterCairoBenchmarks(ScreenSize size) {
    for (int pattern = 0; pattern < 3; ++pattern) {
        for (int layout = 0; layout < 3; ++layout) {
            const std::string name =
                std::string("cairo/") + kPatternNames[pattern] + "/" + kLayoutNames[layout] + "/" + SizeName(size);
            WithFrameStatistics(benchmark::RegisterBenchmark(name.c_str(), CairoFrame, size, pattern, layout));
        }
    }
}

}  // namespace frames

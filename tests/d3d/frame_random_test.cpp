// Seeded random frames on surfaces that keep their frames as lists and draw only the damage,
// compared at each frame's end (when the tool reads the pixels: Present, a copy) with the same
// calls drawn at once, in full, into plain pixels. Sizes include tiny and narrow ones, where text
// overlaps text and boxes; frames mix clears, boxes, triangles, text and fills through a DC, copies
// whole and in part, writes through a lock, frames whose end is never read (a failed or lost
// Present, a stall) and surfaces replaced (a Reset after a lost device). Each read also checks the
// damage handed on to the screen: every pixel that changed since the last read lies inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d/rasterizer.h"
#include "platform/d3d/surface.h"
#include "platform/gdi/surface_dc.h"
#include "platform/wingdi.h"
#include "tests/d3d/device_fixture.h"

namespace {

using platform::PixelBox;
using platform::PixelTarget;
using platform::RasterState;
using platform::RasterVertex;
using platform::SoftwareSurface;

const bool kBackend = d3dtest::UseVirtualBackend();

// The surface under test and the same calls drawn at once into plain pixels.
struct Pair {
    std::unique_ptr<SoftwareSurface> surface;
    std::vector<std::uint16_t> plain;
    std::vector<std::uint16_t> lastRead;  // the surface's pixels at its last damage taken
    int width, height;

    Pair(int w, int h) : width(w), height(h) { Replace(); }
    void Replace() {
        surface = std::make_unique<SoftwareSurface>(nullptr, SoftwareSurface::Kind::BackBuffer, width, height,
                                                    D3DPOOL_DEFAULT, true);
        plain.assign(static_cast<std::size_t>(width) * height, 0);
        lastRead.clear();
    }
    PixelTarget Plain() { return {plain.data(), width, height, width}; }
};

class Frames {
public:
    Frames(std::uint32_t seed, int width, int height) : random_(seed), back_(width, height), off_(width, height) {}

    void Run(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            Pair& target = Pick(4) == 0 ? off_ : back_;
            const int steps = 1 + Pick(12);
            for (int step = 0; step < steps; ++step) {
                Step(target);
                if (::testing::Test::HasFatalFailure()) {
                    return;
                }
            }
            // The frame's end: mostly read (Present, or the copy the log makes), sometimes not
            // (a Present that failed or found the device lost), and now and then the back buffer
            // is made anew (a Reset).
            const int end = Pick(10);
            steps_ += "| ";
            if (end == 0) {
                steps_ += "reset ";
                back_.Replace();
            } else if (end != 1) {
                Read(back_, frame);
            }
        }
    }

private:
    int Pick(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
    int Coordinate(int size) { return Pick(size + size / 2 + 8) - size / 4 - 4; }
    std::uint16_t Colour() {
        constexpr std::uint16_t kColours[] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x0210, 0x8410};
        return kColours[Pick(7)];
    }

    void Step(Pair& p) {
        const int kind = Pick(9);
        steps_ += std::string(&p == &back_ ? "b" : "o") + std::to_string(kind) + " ";
        switch (kind) {
        case 0: {
            const std::uint16_t colour = Colour();
            p.surface->ClearAll(colour);
            std::fill(p.plain.begin(), p.plain.end(), colour);
            break;
        }
        case 1: {
            const int x = Coordinate(p.width), y = Coordinate(p.height);
            const PixelBox box = platform::BoxIntersection(PixelBox{x, y, x + Pick(p.width + 1), y + Pick(p.height + 1)},
                                                           PixelBox{0, 0, p.width, p.height});
            const std::uint16_t colour = Colour();
            p.surface->DrawBox(box, colour);
            platform::FillBox(p.Plain(), box, colour);
            break;
        }
        case 2:
        case 3: {
            // Large ones across the picture, or small ones (a tick, a hand) somewhere in it.
            RasterVertex v[3];
            const bool small = Pick(2) == 0;
            const int cx = Coordinate(p.width), cy = Coordinate(p.height);
            for (RasterVertex& vertex : v) {
                const int x = small ? cx + Pick(33) - 16 : Coordinate(p.width);
                const int y = small ? cy + Pick(33) - 16 : Coordinate(p.height);
                vertex = RasterVertex{static_cast<float>(x) + static_cast<float>(Pick(4)) * 0.25f,
                                      static_cast<float>(y) + static_cast<float>(Pick(4)) * 0.25f,
                                      0xff000000u | static_cast<std::uint32_t>(random_() & 0xffffff)};
            }
            const RasterState state{static_cast<platform::CullWinding>(Pick(3)), Pick(2) == 0};
            p.surface->DrawTriangle(v[0], v[1], v[2], state);
            platform::DrawTriangle(p.Plain(), v[0], v[1], v[2], state);
            break;
        }
        case 4:
        case 5:
            ThroughDc(p);
            break;
        case 6: {
            // A copy from the other surface: whole (the log's way) or a part of it somewhere.
            Pair& from = &p == &back_ ? off_ : back_;
            PixelBox box{0, 0, p.width, p.height};
            int x = 0, y = 0;
            if (Pick(2) == 0) {
                box.left = Pick(p.width);
                box.top = Pick(p.height);
                box.right = box.left + 1 + Pick(p.width - box.left);
                box.bottom = box.top + 1 + Pick(p.height - box.top);
                x = Pick(p.width - (box.right - box.left) + 1);
                y = Pick(p.height - (box.bottom - box.top) + 1);
            }
            p.surface->CopyFrom(*from.surface, box, x, y);
            for (int row = 0; row < box.bottom - box.top; ++row) {
                std::copy_n(from.plain.begin() + (box.top + row) * p.width + box.left, box.right - box.left,
                            p.plain.begin() + (y + row) * p.width + x);
            }
            break;
        }
        case 7: {
            // A few pixels written through a lock.
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(p.surface->LockRect(&locked, nullptr, 0), D3D_OK);
            auto* pixels = static_cast<std::uint16_t*>(locked.pBits);
            for (int i = 0; i < 5; ++i) {
                const int at = Pick(p.width * p.height);
                const std::uint16_t colour = Colour();
                pixels[at] = colour;  // pitch == width
                p.plain[static_cast<std::size_t>(at)] = colour;
            }
            ASSERT_EQ(p.surface->UnlockRect(), D3D_OK);
            break;
        }
        default:
            break;  // nothing drawn: a frame of the same pictures
        }
    }

    // Text and fills through a DC, the same calls on both.
    void ThroughDc(Pair& p) {
        HDC dc = nullptr;
        ASSERT_EQ(p.surface->GetDC(&dc), D3D_OK);
        HDC plain = platform::CreateSurfaceDC(p.Plain());
        int height = 4 + Pick(30), x = Coordinate(p.width), y = Coordinate(p.height);
        COLORREF colour = static_cast<COLORREF>(random_() & 0xffffff), ground = static_cast<COLORREF>(random_() & 0xffffff);
        bool opaque = Pick(3) == 0, fill = Pick(3) == 0;
        std::string text = Pick(4) == 0 ? "Press ESC to exit" : "0" + std::to_string(Pick(100000)) + " fps:60.0";
        if (Pick(2) == 0) {
            // A time code: the same font, colours and place each time, a few letters changing
            // (in either background mode), so that lines are told apart letter by letter.
            height = 10 + 7 * Pick(2);
            x = p.width / 5 - Pick(2);
            y = p.height / 3;
            colour = 0x00000000;
            ground = 0x00ffffff;
            fill = false;
            text = "00:0" + std::to_string(Pick(3)) + ":1" + std::to_string(Pick(10)) + (Pick(3) == 0 ? "" : ".5");
        }
        RECT box{x, y, x + Pick(p.width + 1), y + Pick(p.height + 1)};
        for (HDC d : {dc, plain}) {
            if (fill) {
                HBRUSH brush = CreateSolidBrush(ground);
                FillRect(d, &box, brush);
                DeleteObject(brush);
            }
            HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);
            HGDIOBJ previous = SelectObject(d, font);
            SetBkMode(d, opaque ? OPAQUE : TRANSPARENT);
            SetBkColor(d, ground);
            SetTextColor(d, colour);
            TextOutA(d, x, y, text.c_str(), static_cast<int>(text.size()));
            SelectObject(d, previous);
            DeleteObject(font);
        }
        platform::DeleteSurfaceDC(plain);
        ASSERT_EQ(p.surface->ReleaseDC(dc), D3D_OK);
    }

    void Read(Pair& p, int frame) {
        const platform::DamageRegion damage = p.surface->TakeDamage();
        const PixelTarget pixels = p.surface->Extent();
        const std::vector<std::uint16_t> now(pixels.pixels, pixels.pixels + p.plain.size());
        std::string wrong;
        for (std::size_t i = 0; i < now.size() && wrong.size() < 200; ++i) {
            if (now[i] != p.plain[i]) {
                wrong += "(" + std::to_string(i % p.width) + "," + std::to_string(i / p.width) + ") " +
                         std::to_string(now[i]) + " not " + std::to_string(p.plain[i]) + "; ";
            }
        }
        ASSERT_EQ(now, p.plain) << wrong << "frame " << frame << " of a " << p.width << "x" << p.height
                                << " surface, after the steps " << steps_;
        if (!p.lastRead.empty()) {
            for (int y = 0; y < p.height; ++y) {
                for (int x = 0; x < p.width; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
                    if (now[i] != p.lastRead[i]) {
                        const PixelBox pixel{x, y, x + 1, y + 1};
                        ASSERT_TRUE(std::any_of(damage.Boxes().begin(), damage.Boxes().end(),
                                                [&](const PixelBox& b) { return platform::BoxesMeet(b, pixel); }))
                            << "pixel (" << x << ", " << y << ") changed outside the damage in frame " << frame;
                    }
                }
            }
        }
        p.lastRead = now;
    }

    std::mt19937 random_;
    Pair back_, off_;
    std::string steps_;  // what was done, for the message of a failure
};

TEST(FrameRandom, DamagePathGivesTheFramesOfDrawingEverything) {
    const int sizes[][2] = {{1, 1}, {17, 13}, {160, 120}, {101, 999}, {999, 101}, {64, 64}, {3, 200}, {320, 240}};
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        const int* size = sizes[seed % std::size(sizes)];
        SCOPED_TRACE("seed " + std::to_string(seed));
        Frames(seed, size[0], size[1]).Run(60);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace

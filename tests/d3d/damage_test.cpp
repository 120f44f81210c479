// A surface keeps its frame as a list and draws, when the pixels are read, only where the list
// differs from the last one. Whatever drew into the surface before, the next frame must come out
// exactly as on a surface whose pixels nobody knew (drawn whole).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9.h"
#include "platform/wingdi.h"
#include "tests/d3d/device_fixture.h"

namespace {

using d3dtest::ReadPixels;
using d3dtest::V;
using d3dtest::Vertex;
using d3dtest::WritePixels;

const bool kBackend = d3dtest::UseVirtualBackend();

constexpr int kW = 800, kH = 600;
constexpr D3DCOLOR kBlue = 0xff004080, kRed = 0xffff0000, kGreen = 0xff00ff00, kBlack = 0xff000000;

class DamageTest : public testing::Test {
protected:
    void SetUp() override {
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        params_ = d3dtest::ToolParameters(kW, kH);
        ASSERT_EQ(d3dtest::CreateToolDevice(d3d_, &params_, &device_), D3D_OK);
        ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_), D3D_OK);
        ASSERT_EQ(device_->CreateOffscreenPlainSurface(kW, kH, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &offscreen_, nullptr),
                  D3D_OK);
        device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    void TearDown() override {
        offscreen_->Release();
        back_->Release();
        EXPECT_EQ(device_->Release(), 0u);
        EXPECT_EQ(d3d_->Release(), 0u);
    }

    void Clear(D3DCOLOR colour) { device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0); }
    void Triangles(D3DPRIMITIVETYPE type, const std::vector<Vertex>& v, UINT count) {
        device_->BeginScene();
        device_->DrawPrimitiveUP(type, count, v.data(), sizeof(Vertex));
        device_->EndScene();
    }
    void Bar(float left, float right, D3DCOLOR colour) {
        Triangles(D3DPT_TRIANGLESTRIP, {V(left, 0, colour), V(left, kH, colour), V(right, 0, colour), V(right, kH, colour)},
                  2);
    }
    // Sixty small quads around a circle, as the dial's ticks: more than the record keeps apart.
    void Ticks(float cx, float cy, float r, D3DCOLOR colour) {
        std::vector<Vertex> v;
        for (int i = 0; i < 60; ++i) {
            const float a = static_cast<float>(i) * 0.10471976f, w = 0.026f;
            auto at = [&](float angle, float radius) {
                return V(cx + std::sin(angle) * radius, cy - std::cos(angle) * radius, colour);
            };
            v.insert(v.end(), {at(a - w, r), at(a + w, r), at(a - w, r * 0.9f), at(a - w, r * 0.9f), at(a + w, r),
                               at(a + w, r * 0.9f)});
        }
        Triangles(D3DPT_TRIANGLELIST, v, 120);
    }
    // Draws through a DC on the surface.
    void WithDc(IDirect3DSurface9* surface, const std::function<void(HDC)>& draw) {
        HDC dc = nullptr;
        ASSERT_EQ(surface->GetDC(&dc), D3D_OK);
        draw(dc);
        ASSERT_EQ(surface->ReleaseDC(dc), D3D_OK);
    }
    static void Text(HDC dc, int x, int y, const char* text, COLORREF colour, bool opaque = false, int height = 24,
                     bool underline = false) {
        HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, underline, underline, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                                 CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH | FF_MODERN, nullptr);
        HGDIOBJ previous = SelectObject(dc, font);
        SetBkMode(dc, opaque ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, 0x00a0c0e0);
        SetTextColor(dc, colour);
        TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
        SelectObject(dc, previous);
        DeleteObject(font);
    }
    static void Fill(HDC dc, RECT box, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &box, brush);
        DeleteObject(brush);
    }
    // A frame as the tool draws them: the dial's or the bars' pieces on the back buffer, the log's
    // on the off-screen surface, then a copy of it.
    void NextFrame(bool wholeCopy) {
        Clear(kBlue);
        Bar(100, 164, kRed);
        Bar(300, 364, kGreen);
        Ticks(320, 240, 200, kBlack);
        WithDc(back_, [](HDC dc) {
            Text(dc, 250, 200, "00:01:02.345", 0x00ffffff);
            Text(dc, 0, kH - 16, "Press ESC to exit", 0x000000ff, false, 16);
        });
        WithDc(offscreen_, [](HDC dc) {
            Fill(dc, RECT{0, 0, kW, kH}, 0x00ffffff);
            for (int row = 0; row < 12; ++row) {
                Text(dc, 10, row * 30, "00042 00:00:00.700 fps:60.0", 0, false, 28);
            }
        });
        const RECT part{0, 0, 200, 100};
        const POINT at{kW - 150, kH - 60};
        device_->UpdateSurface(offscreen_, wholeCopy ? nullptr : &part, back_, wholeCopy ? nullptr : &at);
    }

    // A frame drawn in two halves, as the span layouts draw: each half's drawings, then its text
    // through a DC (one line reaching into the other half), before the next half is drawn. From
    // one frame number to the next the bars move and change colour and the lit tick moves on.
    void FrameInHalves(int frame) {
        constexpr D3DCOLOR kColours[] = {kRed, kGreen, kBlue};
        Clear(kBlue);
        for (int half = 0; half < 2; ++half) {
            const float x0 = static_cast<float>(half * kW / 2);
            for (int j = 0; j < 5; ++j) {
                const float left = x0 + static_cast<float>((frame + j) % 8 * 50);
                Bar(left, left + 50, kColours[(frame + j) % 3]);
            }
            Ticks(x0 + 200, 300, 150, kBlack);
            const float a = static_cast<float>(frame) * 0.10471976f;
            auto at = [&](float radius, float turn) {
                return V(x0 + 200 + std::sin(a + turn) * radius, 300 - std::cos(a + turn) * radius, 0xffffffff);
            };
            Triangles(D3DPT_TRIANGLELIST, {at(150, -0.026f), at(150, 0.026f), at(135, -0.026f), at(135, -0.026f),
                                           at(150, 0.026f), at(135, 0.026f)},
                      2);
            WithDc(back_, [&](HDC dc) {
                const std::string number = "frame " + std::to_string(frame);
                Text(dc, static_cast<int>(x0) + 150, 280, number.c_str(), 0x00ffffff);
                Text(dc, static_cast<int>(x0) + 340, 100 + frame * 7, "across the middle", 0);
            });
        }
        WithDc(back_, [](HDC dc) { Text(dc, 0, kH - 16, "Press ESC to exit", 0x000000ff, false, 16); });
    }

    // The log's way on the off-screen surface, in two halves: each half filled white and written
    // line by line, one line new each frame, some lines reaching into the other half; then the
    // surface copied whole.
    void LogInHalves(int frame) {
        for (int half = 0; half < 2; ++half) {
            WithDc(offscreen_, [&](HDC dc) {
                const int x0 = half * kW / 2;
                Fill(dc, RECT{x0, 0, x0 + kW / 2, kH}, 0x00ffffff);
                for (int row = 0; row < 12; ++row) {
                    const std::string line =
                        row == frame % 12 ? "new at " + std::to_string(frame) : "line " + std::to_string(row);
                    Text(dc, x0 + (row % 3 == 0 ? kW / 2 - 60 : 10), row * 40, line.c_str(), 0, row == 5, 28,
                         row == 7);
                }
            });
        }
        device_->UpdateSurface(offscreen_, nullptr, back_, nullptr);
    }

    // Forty large triangles in a row, each over its neighbours, every other one a new colour each
    // frame, with a fill and text through the DC between them: redrawing under each changed one
    // would cost many whole frames, so the surface redraws the frame once instead.
    void OverlappingFrame(int frame) {
        constexpr D3DCOLOR kColours[] = {kRed, kGreen, kBlack, 0xffffffff};
        Clear(kBlue);
        for (int i = 0; i < 40; ++i) {
            const D3DCOLOR colour = kColours[(i + (i % 2 == 1 ? frame : 0)) % 4];
            const auto x = static_cast<float>(i * 15);
            Triangles(D3DPT_TRIANGLELIST, {V(x, 0, colour), V(x + 300, 200, colour), V(x, 500, colour)}, 1);
            if (i == 20) {
                WithDc(back_, [&](HDC dc) {
                    Fill(dc, RECT{100 + frame, 100, 300, 200}, 0x0000a0ff);
                    Text(dc, 120, 120, "between", 0x00ffffff);
                });
            }
        }
    }

    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DSurface9* back_ = nullptr;
    IDirect3DSurface9* offscreen_ = nullptr;
    D3DPRESENT_PARAMETERS params_{};
};

// Each case is a few steps between two frames like the tool's. Every step runs twice: once on
// surfaces whose pixels are known, and once on surfaces that have forgotten (a lock for writing
// forgets), where every clear and fill covers everything. The pictures after each step must match.
TEST_F(DamageTest, EveryStepLeavesThePicturesOfSurfacesClearedWhole) {
    using Steps = std::vector<std::function<void()>>;
    struct Case {
        const char* name;
        Steps steps;
    };
    const std::vector<Case> cases = {
        {"the same frame again", {}},
        {"the ticks elsewhere, a fan and a strip off the edges, a triangle past the guard band",
         {[&] { Clear(kBlue); },
          [&] { Ticks(100, 120, 90, kBlack); },
          [&] {
              Triangles(D3DPT_TRIANGLEFAN, {V(600, 400, kRed), V(700, 380, kGreen), V(650, 500, kRed), V(590, 520, kGreen)},
                        2);
          },
          [&] { Triangles(D3DPT_TRIANGLESTRIP, {V(-20, -10, kRed), V(30, -10, kRed), V(-20, 40, kGreen), V(30, 40, kRed)}, 2); },
          [&] { Triangles(D3DPT_TRIANGLELIST, {V(-3e6f, 570, kGreen), V(3e6f, 575, kGreen), V(0, 599, kGreen)}, 1); }}},
        {"bars over a clear, one in its colour, one off the edge, then cleared again",
         {[&] { Clear(kBlue); },
          [&] {
              Bar(0, 30, kRed);
              Bar(200, 260, kBlue);
              Bar(780, 900, kGreen);
          },
          [&] { Clear(kBlue); }}},
        {"text through the DC: opaque, underlined, cut at the edges; fills in the clear colour and another",
         {[&] { Clear(kBlue); },
          [&] {
              WithDc(back_, [](HDC dc) {
                  Text(dc, 400, 100, "Warning", 0x00000080, true, 40);
                  Text(dc, 690, 300, "underlined", 0x0000ff00, false, 30, true);
                  Text(dc, -30, -10, "cut", 0x00ffffff, true);
              });
          },
          [&] {
              WithDc(back_, [](HDC dc) {
                  Fill(dc, RECT{380, 90, 560, 150}, 0x00804000);  // the clear colour, over the opaque text
                  Fill(dc, RECT{5, 400, 60, 470}, 0x0000ff00);
              });
          },
          [&] { Clear(kBlue); }}},
        {"rectangles cleared in the clear colour and another",
         {[&] {
              const D3DRECT rects[] = {{10, 20, 30, 25}, {780, 570, 900, 700}, {-5, -5, 2, 1}};
              device_->Clear(3, rects, D3DCLEAR_TARGET, 0xffffffff, 1.0f, 0);
          },
          [&] {
              const D3DRECT rects[] = {{240, 180, 400, 260}};
              device_->Clear(1, rects, D3DCLEAR_TARGET, kBlue, 1.0f, 0);
          },
          [&] { Clear(kBlue); }}},
        {"locked for writing, written inside and outside the box",
         {[&] {
              D3DLOCKED_RECT locked{};
              const RECT r{600, 400, 610, 410};
              ASSERT_EQ(back_->LockRect(&locked, &r, 0), D3D_OK);
              static_cast<std::uint16_t*>(locked.pBits)[0] = 0x1234;
              static_cast<std::uint16_t*>(locked.pBits)[-600] = 0x4321;
              back_->UnlockRect();
          },
          [&] { Clear(kBlue); }}},
        {"clears to other colours, boxes between, nothing looked at",
         {[&] {
              Clear(kBlack);
              Bar(10, 20, kRed);
              Clear(kBlue);
              Bar(40, 50, kGreen);
              Clear(kBlue);
              Bar(70, 80, kRed);
          },
          [&] { Clear(kBlue); }}},
        {"a clear while a DC is out, drawn over",
         {[&] {
              WithDc(back_, [&](HDC dc) {
                  Clear(kBlue);
                  Text(dc, 100, 100, "busy", 0x0000ffff, true, 40);
                  Clear(kBlue);
                  Text(dc, 300, 100, "busy", 0x0000ffff, true, 40);
              });
          },
          [&] { Clear(kBlue); }}},
        {"the off-screen surface: filled again, another colour, a part copied to a point",
         {[&] {
              WithDc(offscreen_, [](HDC dc) {
                  Fill(dc, RECT{0, 0, kW, kH}, 0x00ffffff);
                  Text(dc, 5, 5, "00001 00:00:00.000 fps:0.0", 0, false, 28);
                  Fill(dc, RECT{0, 0, kW / 2, kH}, 0x00ffffff);
                  Fill(dc, RECT{600, 0, kW, kH}, 0x00000080);
              });
          },
          [&] {
              const RECT part{0, 0, 300, 40};
              const POINT at{-20, 200};
              device_->UpdateSurface(offscreen_, &part, back_, &at);
          },
          [&] { Clear(kBlue); }}},
        {"frames drawn in halves, text between, the pieces moving from frame to frame",
         {[&] { FrameInHalves(0); }, [&] { FrameInHalves(1); }, [&] { FrameInHalves(2); }, [&] { FrameInHalves(2); },
          [&] { FrameInHalves(7); }}},
        {"the off-screen surface written in halves, a line new each frame, some reaching across",
         {[&] { LogInHalves(0); }, [&] { LogInHalves(1); }, [&] { LogInHalves(1); }, [&] { LogInHalves(5); },
          [&] { LogInHalves(6); }}},
        {"overlapping triangles, every other one changing, with a fill and text between",
         {[&] { OverlappingFrame(0); }, [&] { OverlappingFrame(1); }, [&] { OverlappingFrame(2); }}},
        {"the off-screen surface copied whole, then the back buffer cleared in its colour",
         {[&] {
              WithDc(offscreen_, [](HDC dc) {
                  Fill(dc, RECT{0, 0, kW, kH}, 0x00ffffff);
                  Text(dc, 400, 400, "Warning", 0x00000080, false, 40);
              });
          },
          [&] { device_->UpdateSurface(offscreen_, nullptr, back_, nullptr); },
          [&] { Clear(0xffffffff); },
          [&] { Bar(395, 405, kRed); }}},
    };
    const auto noise = [](int x, int y) { return static_cast<std::uint16_t>(x * 7 + y * 131 + 1); };
    const auto forget = [&] {
        for (IDirect3DSurface9* surface : {back_, offscreen_}) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
            surface->UnlockRect();
        }
    };
    for (const bool wholeCopy : {false, true}) {
        for (const Case& c : cases) {
            Steps steps{[&] { NextFrame(wholeCopy); }};
            steps.insert(steps.end(), c.steps.begin(), c.steps.end());
            steps.push_back([&] { NextFrame(wholeCopy); });
            std::vector<std::vector<std::uint16_t>> pictures[2];  // [forgotten]: after each step, both surfaces
            for (const bool forgotten : {true, false}) {
                WritePixels(back_, noise);
                WritePixels(offscreen_, noise);
                for (const auto& step : steps) {
                    if (forgotten) {
                        forget();
                    }
                    step();
                    pictures[forgotten].push_back(ReadPixels(back_));  // reading keeps what is known
                    pictures[forgotten].push_back(ReadPixels(offscreen_));
                }
            }
            ASSERT_EQ(pictures[0].size(), pictures[1].size());
            for (std::size_t i = 0; i < pictures[0].size(); ++i) {
                std::size_t first = 0;
                while (first < pictures[0][i].size() && pictures[0][i][first] == pictures[1][i][first]) {
                    ++first;
                }
                EXPECT_EQ(pictures[0][i], pictures[1][i]) << "first at (" << first % kW << ", " << first / kW << "): " << c.name << ": after step " << i / 2 << ", "
                                                          << (i % 2 == 0 ? "back buffer" : "off-screen surface")
                                                          << (wholeCopy ? ", frames copying all" : "");
            }
        }
    }
}

}  // namespace

// The full-screen device on the virtual backend: scene rules, Clear, triangles, surfaces,
// UpdateSurface, Present and Reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/pixels.h"
#include "platform/d3d9.h"
#include "platform/wingdi.h"
#include "tests/d3d/device_fixture.h"

namespace {

using d3dtest::CreateToolDevice;
using d3dtest::ReadBackBuffer;
using d3dtest::ReadPixels;
using d3dtest::ToolParameters;
using d3dtest::V;
using d3dtest::Vertex;
using d3dtest::WritePixels;

// Runs as a static initialiser, so the virtual backend is chosen before any test's
// Direct3DCreate9. The default arguments mean no scripted failures and no script.
const bool kBackend = d3dtest::UseVirtualBackend();

constexpr int kW = 800, kH = 600;

// Each test gets its own IDirect3D9 and an 800 by 600 tool device. TearDown expects both to end at
// a reference count of 0, so any surface a test leaves unreleased fails the test.
class DeviceTest : public testing::Test {
protected:
    void SetUp() override {
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d_, nullptr);
        params_ = ToolParameters(kW, kH);
        ASSERT_EQ(CreateToolDevice(d3d_, &params_, &device_), D3D_OK);
    }
    void TearDown() override {
        // BackBufferLocksOnlyWhenAskedFor nulls device_ after releasing it, so a failed
        // re-creation is not released a second time here.
        if (device_ != nullptr) {
            EXPECT_EQ(device_->Release(), 0u);
        }
        EXPECT_EQ(d3d_->Release(), 0u);
    }
    // Clears to black and draws within a scene with the tool's vertex format.
    void Draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, UINT count) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        EXPECT_EQ(device_->DrawPrimitiveUP(type, count, vertices.data(), sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(device_->EndScene(), D3D_OK);
    }
    // Indexes a row-major 800-wide buffer, so (x, y) is element y * 800 + x. It is meant only for
    // back buffers and surfaces at kW by kH, and must not be used after a Reset to another size.
    static std::uint16_t At(const std::vector<std::uint16_t>& pixels, int x, int y) {
        return pixels[static_cast<std::size_t>(y * kW + x)];
    }

    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS params_{};
};

TEST_F(DeviceTest, SceneRules) {
    const Vertex tri[3] = {V(0, 0, 0xffffffff), V(9, 0, 0xffffffff), V(0, 9, 0xffffffff)};
    // EndScene without BeginScene, drawing outside a scene, a second BeginScene and a second
    // EndScene are each refused with D3DERR_INVALIDCALL.
    EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 20), D3DERR_INVALIDCALL);  // outside a scene
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
    struct Case {
        const char* what;
        DWORD fvf;
        D3DPRIMITIVETYPE type;
        UINT count;
        const void* vertices;
        UINT stride;
        HRESULT result;
    };
    // 0x44 is D3DFVF_XYZRHW | D3DFVF_DIFFUSE, the tool's 20-byte format, and 0x42 swaps in
    // untransformed XYZ. 0x04 alone is a 16-byte position, which a 20-byte stride may step over.
    // Only triangle lists and strips with data, a positive count and a stride at least the
    // format's size pass.
    const Case cases[] = {
        {"the tool's call", 0x44, D3DPT_TRIANGLELIST, 1, tri, 20, D3D_OK},
        {"no vertices", 0x44, D3DPT_TRIANGLELIST, 1, nullptr, 20, D3DERR_INVALIDCALL},
        {"no primitives", 0x44, D3DPT_TRIANGLELIST, 0, tri, 20, D3DERR_INVALIDCALL},
        {"stride too short", 0x44, D3DPT_TRIANGLELIST, 1, tri, 16, D3DERR_INVALIDCALL},
        {"untransformed format", 0x42, D3DPT_TRIANGLELIST, 1, tri, 20, D3DERR_INVALIDCALL},
        {"no format", 0, D3DPT_TRIANGLELIST, 1, tri, 20, D3DERR_INVALIDCALL},
        {"lines", 0x44, D3DPT_LINELIST, 1, tri, 20, D3DERR_INVALIDCALL},
        {"positions only, wider stride", 0x04, D3DPT_TRIANGLELIST, 1, tri, 20, D3D_OK},
    };
    for (const Case& c : cases) {
        // The format is set before each case, because it persists across draws and each case's
        // result depends on it.
        device_->SetFVF(c.fvf);
        EXPECT_EQ(device_->DrawPrimitiveUP(c.type, c.count, c.vertices, c.stride), c.result) << c.what;
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ClearFillsTheTargetOrItsRectangles) {
    // 0xff004080 packs to R5G6B5 as red 0x00>>3 = 0, green 0x40>>2 = 0x10 and blue 0x80>>3 = 0x10.
    // That gives (0x10 << 5) | 0x10 = 0x0210.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff004080, 1.0f, 0), D3D_OK);
    for (std::uint16_t p : ReadBackBuffer(device_)) {
        ASSERT_EQ(p, 0x0210);
    }
    // The rectangles are clipped to the target with right and bottom exclusive. The first covers
    // 20 by 5 = 100 pixels. The second is cut to 790..800 by 590..600, another 100. The third is
    // cut to 0..2 by 0..1, which is 2.
    const D3DRECT rects[] = {{10, 20, 30, 25}, {790, 590, 900, 700}, {-5, -5, 2, 1}};
    ASSERT_EQ(device_->Clear(3, rects, D3DCLEAR_TARGET, 0xffffffff, 1.0f, 0), D3D_OK);
    const auto pixels = ReadBackBuffer(device_);
    int white = 0;
    for (std::uint16_t p : pixels) {
        white += p == 0xffff ? 1 : 0;
    }
    EXPECT_EQ(white, 20 * 5 + 10 * 10 + 2 * 1);
    EXPECT_EQ(At(pixels, 10, 20), 0xffff);
    EXPECT_EQ(At(pixels, 29, 24), 0xffff);
    EXPECT_EQ(At(pixels, 30, 24), 0x0210);
    EXPECT_EQ(At(pixels, 799, 599), 0xffff);

    // Depth and stencil clears, a count of 1 with no rectangles, and no flags at all are each
    // refused.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, StripQuadCoversItsRectangleUnderEachCullMode) {
    // The bars' quad: top-left, top-right, bottom-left, bottom-right; both halves wind the same way.
    const D3DCOLOR red = 0xffff0000;
    // The quad spans x 3..50 and y 2..40, so a full draw turns 47 * 38 = 1786 pixels pure red
    // (0xf800).
    const std::vector<Vertex> quad = {V(3, 2, red), V(50, 2, red), V(3, 40, red), V(50, 40, red)};
    struct Case {
        const char* what;
        std::function<void(IDirect3DDevice9*)> state;
        bool drawn;
    };
    const Case cases[] = {
        {"default (cull counter-clockwise)", [](IDirect3DDevice9*) {}, true},
        {"cull clockwise", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW); }, false},
        {"cull none", [](IDirect3DDevice9* d) { d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Render state persists between draws, so every case first resets culling to Direct3D's
        // default before applying its own change.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        c.state(device_);
        Draw(D3DPT_TRIANGLESTRIP, quad, 2);
        const auto pixels = ReadBackBuffer(device_);
        int red565 = 0;
        for (std::uint16_t p : pixels) {
            red565 += p == 0xf800 ? 1 : 0;
        }
        EXPECT_EQ(red565, c.drawn ? 47 * 38 : 0);
        if (c.drawn) {
            EXPECT_EQ(At(pixels, 3, 2), 0xf800);
            EXPECT_EQ(At(pixels, 49, 39), 0xf800);
        }
    }
}

TEST_F(DeviceTest, TriangleListWindingAgainstCullMode) {
    const D3DCOLOR green = 0xff00ff00;
    // Clockwise on the screen (y down), then counter-clockwise, side by side.
    const std::vector<Vertex> list = {V(0, 0, green),  V(10, 0, green), V(0, 10, green),
                                      V(20, 0, green), V(20, 10, green), V(30, 0, green)};
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    for (const Case& c : {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_NONE, true, true}}) {
        device_->SetRenderState(D3DRS_CULLMODE, c.cull);
        Draw(D3DPT_TRIANGLELIST, list, 2);
        const auto pixels = ReadBackBuffer(device_);
        // Green 0xff00ff00 packs to 0x07e0. (2,2) lies inside the first triangle and (22,2) inside
        // the second.
        EXPECT_EQ(At(pixels, 2, 2) == 0x07e0, c.clockwiseDrawn) << c.cull;
        EXPECT_EQ(At(pixels, 22, 2) == 0x07e0, c.counterClockwiseDrawn) << c.cull;
    }
}

TEST_F(DeviceTest, GetBackBufferGivesACountedReference) {
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(back->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 800u);
    EXPECT_EQ(desc.Height, 600u);
    EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    // A second GetBackBuffer returns the same surface with one more reference. The two releases
    // therefore return 1 and then 0.
    IDirect3DSurface9* same = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &same), D3D_OK);
    EXPECT_EQ(same, back);
    EXPECT_EQ(same->Release(), 1u);
    EXPECT_EQ(back->Release(), 0u);

    for (auto [chain, index] : {std::pair<UINT, UINT>{0, 1}, {1, 0}}) {
        // The output starts non-null so the test can see a refused call write nullptr into it.
        // Only swap chain 0 and back buffer 0 exist.
        IDirect3DSurface9* none = reinterpret_cast<IDirect3DSurface9*>(0x1);
        EXPECT_EQ(device_->GetBackBuffer(chain, index, D3DBACKBUFFER_TYPE_MONO, &none), D3DERR_INVALIDCALL);
        EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, OffscreenSurfacesStartBlackAndLock) {
    struct Case {
        const char* what;
        UINT w, h;
        D3DFORMAT format;
        D3DPOOL pool;
        bool shared;
        HRESULT result;
    };
    // Only 16-bit R5G6B5 in system memory with no shared handle and non-zero sides is accepted. At
    // 2^31 by 2 pixels of 2 bytes, the absurdly wide case would need 2^33 bytes.
    const Case cases[] = {
        {"the tool's surface", 800, 600, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, false, D3D_OK},
        {"32-bit", 800, 600, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, false, D3DERR_INVALIDCALL},
        {"no width", 0, 600, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, false, D3DERR_INVALIDCALL},
        {"no height", 800, 0, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, false, D3DERR_INVALIDCALL},
        {"managed pool", 800, 600, D3DFMT_R5G6B5, D3DPOOL_MANAGED, false, D3DERR_INVALIDCALL},
        {"shared handle", 800, 600, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, true, D3DERR_INVALIDCALL},
        {"absurdly wide", 1u << 31, 2, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, false, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        IDirect3DSurface9* surface = reinterpret_cast<IDirect3DSurface9*>(0x1);
        HANDLE handle = nullptr;
        EXPECT_EQ(device_->CreateOffscreenPlainSurface(c.w, c.h, c.format, c.pool, &surface, c.shared ? &handle : nullptr),
                  c.result)
            << c.what;
        if (c.result < 0) {
            EXPECT_EQ(surface, nullptr) << c.what;
            continue;
        }
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Width, c.w);
        EXPECT_EQ(desc.Height, c.h);
        EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
        const auto pixels = ReadPixels(surface);
        // Only the first case gets this far, so its 800 by 600 size is the one checked here.
        ASSERT_EQ(pixels.size(), std::size_t{800 * 600});
        for (std::uint16_t p : pixels) {
            ASSERT_EQ(p, 0);
        }
        D3DLOCKED_RECT locked{};
        // The lock rectangle's right edge is exclusive. Right 801 on an 800-wide surface is
        // refused, and equal left and right make an empty rectangle, which is also refused.
        const RECT part{10, 20, 30, 40}, outside{10, 20, 801, 40}, empty{10, 20, 10, 40};
        EXPECT_EQ(surface->LockRect(&locked, &outside, 0), D3DERR_INVALIDCALL);
        EXPECT_EQ(surface->LockRect(&locked, &empty, 0), D3DERR_INVALIDCALL);
        ASSERT_EQ(surface->LockRect(&locked, &part, 0), D3D_OK);
        // The pitch is 800 pixels * 2 bytes. pBits points at the rectangle's corner, so the write
        // below lands at element 20 * 800 + 10.
        EXPECT_EQ(locked.Pitch, 1600);
        *static_cast<std::uint16_t*>(locked.pBits) = 0x1234;
        EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
        EXPECT_EQ(surface->UnlockRect(), D3D_OK);
        EXPECT_EQ(surface->UnlockRect(), D3DERR_INVALIDCALL);
        EXPECT_EQ(ReadPixels(surface)[20 * 800 + 10], 0x1234);
        EXPECT_EQ(surface->Release(), 0u);
    }
}

TEST_F(DeviceTest, DeviceContextsOneAtATime) {
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(64, 32, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &surface, nullptr), D3D_OK);
    HDC dc = nullptr, second = nullptr;
    // While a DC is out the surface refuses a second GetDC and any LockRect. ReleaseDC takes back
    // only the DC it handed out, and only once.
    ASSERT_EQ(surface->GetDC(&dc), D3D_OK);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(surface->GetDC(&second), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface->ReleaseDC(reinterpret_cast<HDC>(0x77)), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface->ReleaseDC(dc), D3D_OK);
    EXPECT_EQ(surface->ReleaseDC(dc), D3DERR_INVALIDCALL);
    ASSERT_EQ(surface->GetDC(&dc), D3D_OK);
    EXPECT_EQ(surface->Release(), 0u);  // released with its DC still out: the DC goes with it

    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(back->GetDC(&dc), D3D_OK);
    EXPECT_EQ(back->ReleaseDC(dc), D3D_OK);
    back->Release();
}

TEST_F(DeviceTest, DrawingThroughTheDcLandsInTheSurface) {
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), D3D_OK);
    // A COLORREF is 0x00BBGGRR, so 0x000000ff is pure red and lands as 0xf800. The 3 by 2 box
    // fills 6 pixels.
    HBRUSH red = CreateSolidBrush(0x000000ff);
    const RECT box{700, 500, 703, 502};
    FillRect(dc, &box, red);
    DeleteObject(red);
    ASSERT_EQ(back->ReleaseDC(dc), D3D_OK);
    const auto pixels = ReadPixels(back);
    back->Release();
    int drawn = 0;
    for (std::uint16_t p : pixels) {
        drawn += p != 0 ? 1 : 0;
    }
    EXPECT_EQ(drawn, 6);
    EXPECT_EQ(At(pixels, 700, 500), 0xf800);
    EXPECT_EQ(At(pixels, 702, 501), 0xf800);
}

// A clear and the drawings after it may reach the pixels only when they are next used; whatever
// uses them in between must see them as if all had been done at once, in order.
TEST_F(DeviceTest, ClearThenBoxesThenAnyUseSeesTheClearDone) {
    const D3DCOLOR red = 0xffff0000, green = 0xff00ff00;
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    // Culling is off so the winding of the bar and the triangle cannot hide them.
    ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // Bars over a white clear, then a triangle, which needs the clear in place beneath it.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffff, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    // This strip covers x 10..20 down the whole height. The checks on both sides of x = 10 and x =
    // 20 pin its exclusive right edge against the white clear.
    const std::vector<Vertex> bar = {V(10, 0, red), V(10, 600, red), V(20, 0, red), V(20, 600, red)};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bar.data(), sizeof(Vertex)), D3D_OK);
    // The triangle starts inside the bar and is drawn after it. Green at (15,100) shows it landed
    // on top, and (30,101) lies inside it because its slanted edge reaches x = 38.75 at y = 101.
    const std::vector<Vertex> triangle = {V(15, 100, green), V(40, 100, green), V(15, 120, green)};
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle.data(), sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    auto pixels = ReadBackBuffer(device_);
    EXPECT_EQ(At(pixels, 9, 300), 0xffff);
    EXPECT_EQ(At(pixels, 10, 300), 0xf800);
    EXPECT_EQ(At(pixels, 19, 0), 0xf800);
    EXPECT_EQ(At(pixels, 20, 599), 0xffff);
    EXPECT_EQ(At(pixels, 15, 100), 0x07e0);
    EXPECT_EQ(At(pixels, 30, 101), 0x07e0);

    // A clear while a DC is out lands at once, under what the DC draws after it.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    HDC dc = nullptr;
    ASSERT_EQ(back->GetDC(&dc), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff004080, 1.0f, 0), D3D_OK);
    HBRUSH brush = CreateSolidBrush(0x000000ff);
    const RECT box{700, 500, 703, 502};
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    ASSERT_EQ(back->ReleaseDC(dc), D3D_OK);
    pixels = ReadPixels(back);
    // (699,501) is just left of the DC's box, so it still shows the clear's 0x0210, while the box
    // itself is red on top.
    EXPECT_EQ(At(pixels, 701, 501), 0xf800);
    EXPECT_EQ(At(pixels, 699, 501), 0x0210);

    // A box drawn after a clear, then the pixels locked: both are there.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bar.data(), sizeof(Vertex)), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    pixels = ReadPixels(back);
    back->Release();
    // The later black clear covers the earlier DC drawing, so (701,501) is 0, and the bar drawn
    // after the clear shows at (12,501).
    EXPECT_EQ(At(pixels, 701, 501), 0x0000);
    EXPECT_EQ(At(pixels, 12, 501), 0xf800);
}

TEST_F(DeviceTest, UpdateSurfaceCopiesFromSystemMemoryToTheBackBuffer) {
    IDirect3DSurface9* offscreen = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(kW, kH, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &offscreen, nullptr), D3D_OK);
    // The pattern is truncated to 16 bits and gives nearly every sampled position its own value.
    // Rows are checked every 37 and columns every 23, plus the last pixel.
    const auto pattern = [](int x, int y) { return static_cast<std::uint16_t>(x * 7 + y * 131 + 1); };
    WritePixels(offscreen, pattern);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);

    ASSERT_EQ(device_->UpdateSurface(offscreen, nullptr, back, nullptr), D3D_OK);
    auto pixels = ReadPixels(back);
    for (int y = 0; y < kH; y += 37) {
        for (int x = 0; x < kW; x += 23) {
            ASSERT_EQ(At(pixels, x, y), pattern(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(At(pixels, kW - 1, kH - 1), pattern(kW - 1, kH - 1));

    // A part placed so that it runs past the right and bottom edges is cut there.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // The 50 by 60 part placed at (780,570) has only 20 by 30 room. (799,599) thus receives source
    // (100 + 19, 200 + 29) = (119,229), and (779,570) keeps the clear's 0.
    const RECT part{100, 200, 150, 260};
    const POINT at{780, 570};
    ASSERT_EQ(device_->UpdateSurface(offscreen, &part, back, &at), D3D_OK);
    pixels = ReadPixels(back);
    EXPECT_EQ(At(pixels, 780, 570), pattern(100, 200));
    EXPECT_EQ(At(pixels, 799, 599), pattern(119, 229));
    EXPECT_EQ(At(pixels, 779, 570), 0);
    // Negative placement is cut at the left and top as well. Destination (0,0) receives source
    // (100 + 40, 200 + 50) = (140,250).
    const POINT before{-40, -50};
    ASSERT_EQ(device_->UpdateSurface(offscreen, &part, back, &before), D3D_OK);
    EXPECT_EQ(At(ReadPixels(back), 0, 0), pattern(140, 250));

    // A source rectangle running past the surface is refused rather than cut. Copies must go from
    // system memory to the default pool, so reversed or same-pool pairs and null surfaces fail.
    const RECT outside{700, 500, 801, 600};
    EXPECT_EQ(device_->UpdateSurface(offscreen, &outside, back, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->UpdateSurface(back, nullptr, offscreen, nullptr), D3DERR_INVALIDCALL);  // wrong pools
    EXPECT_EQ(device_->UpdateSurface(offscreen, nullptr, offscreen, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->UpdateSurface(nullptr, nullptr, back, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->UpdateSurface(offscreen, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    back->Release();
    offscreen->Release();
}

TEST_F(DeviceTest, PresentAndReset) {
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const RECT part{0, 0, 10, 10};
    EXPECT_EQ(device_->Present(&part, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);  // the swap chain discards
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

    // Reset refuses while a back-buffer reference is out, and the device then waits for a Reset.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffff, 1.0f, 0);
    // Culling is set to clockwise here so that the later draw can show that Reset restored the
    // default.
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    // The refused Reset still puts the device into the not-reset state. From then on Present
    // reports the device lost until a Reset succeeds.
    EXPECT_EQ(device_->Reset(&params_), D3DERR_INVALIDCALL);
    back->Release();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    // A changed width of 640 and null parameters are both refused, and neither ends the wait for a
    // Reset.
    D3DPRESENT_PARAMETERS bad = params_;
    bad.BackBufferWidth = 640;
    EXPECT_EQ(device_->Reset(&bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Reset(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    ASSERT_EQ(device_->Reset(&params_), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A new, black back buffer and Direct3D's default states (counter-clockwise culled).
    for (std::uint16_t p : ReadBackBuffer(device_)) {
        ASSERT_EQ(p, 0);
    }
    const D3DCOLOR blue = 0xff0000ff;
    // This triangle winds counter-clockwise on screen. It stays undrawn at (2,2) only if Reset
    // restored culling to the default D3DCULL_CCW, not the D3DCULL_CW set before.
    Draw(D3DPT_TRIANGLELIST, {V(0, 0, blue), V(0, 10, blue), V(10, 0, blue)}, 1);
    EXPECT_EQ(At(ReadBackBuffer(device_), 2, 2), 0);

    // Another of the adapter's sizes.
    D3DPRESENT_PARAMETERS wide = ToolParameters(1920, 1080);
    // At() is not used after this Reset, since it assumes 800-wide buffers.
    ASSERT_EQ(device_->Reset(&wide), D3D_OK);
    IDirect3DSurface9* resized = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &resized), D3D_OK);
    D3DSURFACE_DESC desc{};
    resized->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1920u);
    EXPECT_EQ(desc.Height, 1080u);
    resized->Release();
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, BackBufferLocksOnlyWhenAskedFor) {
    // The fixture's device is released first. device_ is then nulled so that TearDown skips it if
    // the re-creation fails.
    ASSERT_EQ(device_->Release(), 0u);
    device_ = nullptr;
    D3DPRESENT_PARAMETERS p = ToolParameters(kW, kH);
    // With Flags cleared, the back buffer refuses both LockRect and GetDC. The other tests' reads
    // and DCs on it therefore rest on the flags ToolParameters sets.
    p.Flags = 0;
    ASSERT_EQ(CreateToolDevice(d3d_, &p, &device_), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    HDC dc = nullptr;
    EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(back->GetDC(&dc), D3DERR_INVALIDCALL);
    back->Release();
}

}  // namespace

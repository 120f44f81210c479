// The frame driver's order of calls, with a recording device: what runs when
// BeginScene, GetBackBuffer, GetDC or Present fail, and that the statistics
// advance on every frame whatever happened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_driver.h"
#include "app/run_state.h"
#include "setup/graphics_handles.h"

namespace {

// The log that the device and its back buffer both append to, in call order; each case clears it,
// so a case compares only its own calls.
std::vector<std::string> g_calls;

// A back buffer whose GetDC answers with getDc; left as constructed it fails, so the driver gets
// no device context.
struct RecordingSurface : IDirect3DSurface9 {
    HRESULT getDc = E_FAIL;
    ULONG AddRef() override { return 1; }
    // Logged so a case can see the driver gives the surface back when GetDC fails rather than
    // drawing through it.
    ULONG Release() override {
        g_calls.push_back("Surface::Release");
        return 0;
    }
    HRESULT GetDesc(D3DSURFACE_DESC*) override { return E_FAIL; }
    HRESULT LockRect(D3DLOCKED_RECT*, const RECT*, DWORD) override { return E_FAIL; }
    HRESULT UnlockRect() override { return E_FAIL; }
    HRESULT GetDC(HDC*) override {
        g_calls.push_back("Surface::GetDC");
        return getDc;
    }
    HRESULT ReleaseDC(HDC) override { return S_OK; }
};

// Each result field sets what the matching call returns. As constructed only GetBackBuffer fails,
// so a frame runs BeginScene, GetBackBuffer, EndScene and Present with no overlay drawn.
struct RecordingDevice : IDirect3DDevice9 {
    HRESULT beginScene = S_OK;
    HRESULT getBackBuffer = E_FAIL;
    HRESULT present = S_OK;
    HRESULT cooperativeLevel = S_OK;
    RecordingSurface backBuffer;
    // Keeps the pointer that Reset was given, so a case can check that the driver resets with the
    // parameters the device was opened with.
    D3DPRESENT_PARAMETERS* resetWith = nullptr;

    HRESULT Record(const char* name, HRESULT result) {
        g_calls.push_back(name);
        return result;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 0; }
    HRESULT TestCooperativeLevel() override { return Record("TestCooperativeLevel", cooperativeLevel); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override {
        resetWith = params;
        return Record("Reset", S_OK);
    }
    HRESULT GetDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_FAIL; }
    HRESULT Present(const RECT* a, const RECT* b, HWND c, const RGNDATA* d) override {
        // The driver must present the whole back buffer to the device window, which Direct3D takes
        // from four null arguments.
        EXPECT_TRUE(a == nullptr && b == nullptr && c == nullptr && d == nullptr);
        return Record("Present", present);
    }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface) override {
        *surface = SUCCEEDED(getBackBuffer) ? &backBuffer : nullptr;
        return Record("GetBackBuffer", getBackBuffer);
    }
    HRESULT CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, IDirect3DSurface9**, HANDLE*) override {
        return E_FAIL;
    }
    HRESULT UpdateSurface(IDirect3DSurface9*, const RECT*, IDirect3DSurface9*, const POINT*) override { return E_FAIL; }
    HRESULT BeginScene() override { return Record("BeginScene", beginScene); }
    HRESULT EndScene() override { return Record("EndScene", S_OK); }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return S_OK; }
    HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return S_OK; }
    HRESULT SetFVF(DWORD) override { return S_OK; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return S_OK; }
};

using Calls = std::vector<std::string>;

// In the lost cases BeginScene fails too, so the log ends at Present and the recovery calls that
// follow it; a Present failure other than a lost device leads to no TestCooperativeLevel, even
// where Reset would be allowed.
TEST(RenderFrame, OrderOfCallsAndFailures) {
    struct Case {
        const char* name;
        HRESULT beginScene, getBackBuffer, getDc, present, cooperativeLevel;
        Calls expected;
    } cases[] = {
        {"no back buffer: no overlay", S_OK, E_FAIL, S_OK, S_OK, S_OK,
         {"BeginScene", "GetBackBuffer", "EndScene", "Present"}},
        {"BeginScene fails: no drawing, no EndScene", E_FAIL, S_OK, S_OK, S_OK, S_OK, {"BeginScene", "Present"}},
        {"GetDC fails: the surface is released", S_OK, S_OK, E_FAIL, S_OK, S_OK,
         {"BeginScene", "GetBackBuffer", "Surface::GetDC", "Surface::Release", "EndScene", "Present"}},
        {"lost and not yet restorable", E_FAIL, S_OK, S_OK, D3DERR_DEVICELOST, D3DERR_DEVICELOST,
         {"BeginScene", "Present", "TestCooperativeLevel"}},
        {"lost and restorable: Reset", E_FAIL, S_OK, S_OK, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET,
         {"BeginScene", "Present", "TestCooperativeLevel", "Reset"}},
        {"another Present failure is ignored", E_FAIL, S_OK, S_OK, E_FAIL, D3DERR_DEVICENOTRESET,
         {"BeginScene", "Present"}},
    };
    for (const Case& c : cases) {
        RecordingDevice device;
        device.beginScene = c.beginScene;
        device.getBackBuffer = c.getBackBuffer;
        device.backBuffer.getDc = c.getDc;
        device.present = c.present;
        device.cooperativeLevel = c.cooperativeLevel;
        g_Graphics.device = &device;
        // A fresh RunState in every case keeps one case's counters from leaking into the next.
        g_RunState = RunState{};
        g_RunState.Pattern = 3;  // a pattern value that draws nothing keeps the log to the driver's own calls
        g_RunState.FrameCounter = 41;
        g_calls.clear();

        // RenderFrame returns 1 in every case, failures included.
        EXPECT_EQ(RenderFrame(), 1);
        EXPECT_EQ(g_calls, c.expected) << c.name;
        // The statistics advance on every frame, whatever failed.
        EXPECT_EQ(g_RunState.FrameCounter, 42u) << c.name;
        // TickIndex starts at 0, so 1 here means exactly one statistics tick for the frame.
        EXPECT_EQ(g_RunState.TickIndex, 1u) << c.name;
        // Set only in the case whose TestCooperativeLevel reports D3DERR_DEVICENOTRESET.
        if (device.resetWith != nullptr) {
            EXPECT_EQ(device.resetWith, &g_Graphics.presentParams);
        }
        // The pointer must not outlive the device on the stack, or a later test would call through
        // it.
        g_Graphics.device = nullptr;
    }
}

// With LastFrameMs and WindowStartMs set to now, the frame's own timing is about zero and the
// elapsed time comes from StartMs alone.
TEST(RenderFrame, StampsTheFrameBeforeDrawing) {
    RecordingDevice device;
    g_Graphics.device = &device;
    g_RunState = RunState{};
    g_RunState.Pattern = 3;
    // Read just before RenderFrame, whose recording Present returns at once, so the driver's clock
    // reads the same millisecond.
    const DWORD now = timeGetTime();
    g_RunState.StartMs = now - 3723004;  // the run started 1:02:03.004 ago
    g_RunState.LastFrameMs = now;
    g_RunState.WindowStartMs = now;
    RenderFrame();
    // The virtual clock moves only when a real device presents, so the stamp is exact.
    EXPECT_EQ(g_RunState.ElapsedMs, 3723004u);
    EXPECT_EQ(g_RunState.LastFrameMs, now);  // the statistics got the same stamp
    g_Graphics.device = nullptr;
}

}  // namespace

// Shared pieces of the device suites: the virtual backend's settings for one test program, the
// tool's device at a suite's size, and reading a surface's pixels back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/d3d9.h"
#include "setup/output_device.h"

namespace d3dtest {

// Chooses the virtual backend and its settings; call before the first Direct3D call (a static
// initialiser does), since the backend reads its environment once per process.
inline bool UseVirtualBackend(const char* failures = nullptr, const char* script = nullptr) {
    setenv("OSTRIVAN_PLATFORM", "virtual", 1);
    if (failures != nullptr) {
        setenv("OSTRIVAN_VIRTUAL_FAIL", failures, 1);
    }
    if (script != nullptr) {
        setenv("OSTRIVAN_SCRIPT", script, 1);
    }
    return true;
}

inline HWND const kOutputWindow = reinterpret_cast<HWND>(0x4242);

struct Vertex {  // the tool's 20-byte pre-transformed vertex
    float x, y, z, rhw;
    D3DCOLOR diffuse;
};
static_assert(sizeof(Vertex) == 20);

inline Vertex V(float x, float y, D3DCOLOR colour) { return Vertex{x, y, 1.0f, 1.0f, colour}; }

// The tool's own parameters and CreateDevice call, at the size a suite asks for.
inline D3DPRESENT_PARAMETERS ToolParameters(UINT width = 800, UINT height = 600) {
    return OutputPresentParams(kOutputWindow, width, height);
}

inline HRESULT CreateToolDevice(IDirect3D9* d3d, D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    return CreateOutputDevice(d3d, kOutputWindow, params, device);
}

// The surface's pixels, row after row; empty when it cannot be locked.
inline std::vector<std::uint16_t> ReadPixels(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (surface->GetDesc(&desc) < 0 || surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) < 0) {
        return {};
    }
    std::vector<std::uint16_t> pixels;
    for (UINT y = 0; y < desc.Height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const char*>(locked.pBits) + y * locked.Pitch);
        pixels.insert(pixels.end(), row, row + desc.Width);
    }
    surface->UnlockRect();
    return pixels;
}

inline std::vector<std::uint16_t> ReadBackBuffer(IDirect3DDevice9* device) {
    IDirect3DSurface9* back = nullptr;
    if (device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back) < 0) {
        return {};
    }
    auto pixels = ReadPixels(back);
    back->Release();
    return pixels;
}

// Writes every pixel of a lockable surface from a function of its position.
template <typename F>
void WritePixels(IDirect3DSurface9* surface, F value) {
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < desc.Width; ++x) {
            row[x] = value(static_cast<int>(x), static_cast<int>(y));
        }
    }
    surface->UnlockRect();
}

}  // namespace d3dtest

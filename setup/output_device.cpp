// OutputPresentParams, CreateOutputDevice, OpenOutputDevice and ReleaseOutputDevice: the
// full-screen device and its offscreen surface in g_Graphics.
#include "setup/output_device.h"

PresentParams OutputPresentParams(HWND window, UINT width, UINT height) {
    PresentParams p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_R5G6B5;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.MultiSampleQuality = 0;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window;
    p.Windowed = FALSE;
    p.EnableAutoDepthStencil = FALSE;
    p.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    // The patterns and the overlay draw text through the back buffer's device context.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    p.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
    // One vertical retrace per Present: this is what paces the frames.
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return p;
}

HRESULT CreateOutputDevice(IDirect3D9* direct3d, HWND window, PresentParams* params, IDirect3DDevice9** device) {
    return direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  params, device);
}

const char* OpenOutputDevice(HWND window, UINT width, UINT height) {
    g_Graphics.presentParams = OutputPresentParams(window, width, height);
    if (FAILED(CreateOutputDevice(g_Graphics.direct3d, window, &g_Graphics.presentParams, &g_Graphics.device))) {
        g_Graphics.device = nullptr;
        return "Failed CreateDevice";
    }
    // The frame log draws its lines here and copies the whole surface to the back buffer.
    if (FAILED(g_Graphics.device->CreateOffscreenPlainSurface(width, height, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM,
                                                              &g_Graphics.offscreenSurface, nullptr))) {
        g_Graphics.offscreenSurface = nullptr;
        return "Failed CreateOffscreenPlainSurface";
    }
    return nullptr;
}

void ReleaseOutputDevice() {
    if (g_Graphics.offscreenSurface != nullptr) {
        g_Graphics.offscreenSurface->Release();
        g_Graphics.offscreenSurface = nullptr;
    }
    if (g_Graphics.device != nullptr) {
        g_Graphics.device->Release();
        g_Graphics.device = nullptr;
    }
}

// The tool's full-screen device: the presentation parameters it asks for, and opening and
// releasing the device with its offscreen surface. The tool, its tests, fuzz targets and
// benchmarks all open the device through here, so they draw on the device the tool draws on.
#pragma once

#include "setup/graphics_handles.h"

// The parameters the tool creates its device with: a width x height R5G6B5 back buffer that the
// device context can lock, full screen at the default rate, one vertical retrace per Present.
PresentParams OutputPresentParams(HWND window, UINT width, UINT height);

// Creates a device as the tool does (hardware type, software vertex processing) into *device.
// Returns CreateDevice's result; params may be adjusted by it as by Direct3D.
HRESULT CreateOutputDevice(IDirect3D9* direct3d, HWND window, PresentParams* params, IDirect3DDevice9** device);

// Fills g_Graphics.presentParams for this window and size, then creates g_Graphics.device from
// g_Graphics.direct3d and the offscreen surface of the same size. Returns nullptr, or the failed
// call's message ("Failed CreateDevice", "Failed CreateOffscreenPlainSurface"); what was created
// stays in g_Graphics for ReleaseOutputDevice.
const char* OpenOutputDevice(HWND window, UINT width, UINT height);

// Releases the offscreen surface and the device, whichever exist. The Direct3D object stays.
void ReleaseOutputDevice();

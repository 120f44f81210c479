// The Direct3D object of the software device: the adapter's modes as the
// backend reports them, the desktop mode, and device creation.
#pragma once

#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/d3d/com_count.h"
#include "platform/d3d9.h"

namespace platform {

class SoftwareDirect3D final : public ComCounted<IDirect3D9> {
public:
    // Takes the backend's mode list once, so counting and enumerating always agree.
    SoftwareDirect3D();

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    const std::vector<DisplayMode>& Modes() const { return modes_; }
    // The refresh the command line asked for, where the display lets the program choose its
    // mode; 0 otherwise (the mode's default refresh).
    double RequestedRefresh() const { return requestedHz_; }
    // The desktop mode, for the default refresh rate; false when the backend cannot tell.
    static bool DesktopMode(DisplayMode* mode);
    // The one full-screen output is taken by a device (a second device cannot have it too).
    static void SetOutputTaken(bool taken);
    // Says on standard error why the backend could not open the output, which CreateDevice and
    // Reset can only answer with an error code.
    static void ReportOutputRefused(const std::string& reason);

private:
    ~SoftwareDirect3D() override = default;

    // Refuses the run (one line, exit code 2) when the size has no mode at the refresh asked for.
    void CheckRequestedRefresh(unsigned width, unsigned height) const;

    std::vector<DisplayMode> modes_;
    double requestedHz_ = 0;
};

}  // namespace platform

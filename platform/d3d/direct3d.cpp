/*
 * The Direct3D 9 object of the software renderer lists the backend's display modes once, answers
 * mode queries in 16-bit colour, and opens the single full-screen output. CreateDevice checks its
 * arguments and any --refresh request, checks the present parameters against the modes and the
 * desktop mode, and refuses while a device holds the output. It then opens the output through the
 * backend and hands it to a new SoftwareDevice, which clears the shared taken flag when destroyed.
 * Direct3DCreate9 makes one only when the SDK version matches and the backend has a display.
 */
#include "platform/d3d/direct3d.h"

#include <new>
#include <string>

#include "platform/cli/run_options.h"
#include "platform/core/error_line.h"
#include "platform/core/frame_timing.h"
#include "platform/core/window_manager.h"
#include "platform/d3d/device.h"
#include "platform/d3d/present_params.h"

namespace platform {

namespace {

// One display, one full-screen output: set while a device holds it.
bool g_outputTaken = false;

constexpr DWORD kMixedVertexProcessing = 0x00000080;

}  // namespace

// Only a backend that chooses the display mode takes the --refresh rate; otherwise requestedHz_ is
// left as it was, and CheckRequestedRefresh takes its "display server chooses" branch.
SoftwareDirect3D::SoftwareDirect3D() : modes_(CurrentBackend().ListModes()) {
    const RunOptions& options = CurrentRunOptions();
    if (options.refreshHz > 0 && CurrentBackend().ChoosesDisplayMode()) {
        requestedHz_ = options.refreshHz;
    }
}

// Does nothing without --refresh; if no mode of this size is near the requested rate, it stops the
// run and names the rates the size offers.
void SoftwareDirect3D::CheckRequestedRefresh(unsigned width, unsigned height) const {
    const RunOptions& options = CurrentRunOptions();
    if (options.refreshHz <= 0) {
        return;
    }
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (requestedHz_ <= 0) {
        // A Wayland compositor keeps the display's mode to itself: the run goes on at the rate it
        // set, and the log says which.
        static bool said = false;
        // The log line is printed once per run, but every call still records the mode choice for
        // the timing report.
        if (!said) {
            said = true;
            PrintErrorLine("--refresh " + options.refreshText +
                           ": the display server chooses the display's refresh here (Wayland); the output runs at "
                           "the refresh it set");
        }
        timing::NoteModeChoice("--refresh " + options.refreshText + " not applied: the display server chooses");
        return;
    }
    if (NearestRefreshRate(width, height, modes_, requestedHz_) == 0) {
        std::string offered;
        const std::vector<unsigned> rates = RefreshRatesOffered(width, height, modes_);
        for (std::size_t i = 0; i < rates.size(); ++i) {
            // Joins the rates in natural order: {60, 75, 144} gives "60, 75 and 144", and a single
            // rate gets no separator.
            offered += i == 0 ? "" : i + 1 == rates.size() ? " and " : ", ";
            offered += rates[i] == 0 ? std::string("an unreported rate") : std::to_string(rates[i]);
        }
        StopRunRefused("--refresh " + options.refreshText + ": " + size +
                       (rates.empty() ? std::string(" has no display mode") : " offers " + offered + " Hz"));
    }
    timing::NoteModeChoice("chosen by --refresh " + options.refreshText);
}

bool SoftwareDirect3D::DesktopMode(DisplayMode* mode) { return CurrentBackend().GetDesktopMode(mode); }

void SoftwareDirect3D::ReportOutputRefused(const std::string& reason) {
    // A device that stays lost is Reset again and again: a reason is said once, until another
    // takes its place.
    static std::string* said = new std::string();
    // The last reason said is kept for the whole run, so an empty reason is never printed and a
    // repeated one is printed once.
    if (!reason.empty() && reason != *said) {
        *said = reason;
        PrintErrorLine("the output cannot be opened: " + reason);
    }
}

void SoftwareDirect3D::SetOutputTaken(bool taken) { g_outputTaken = taken; }

// Every mode of the display is offered in 16-bit colour (frames are converted when presented).
UINT SoftwareDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    // Only the default adapter in R5G6B5 has modes; any other format reports zero, not an error.
    if (adapter != D3DADAPTER_DEFAULT || format != D3DFMT_R5G6B5) {
        return 0;
    }
    return static_cast<UINT>(modes_.size());
}

HRESULT SoftwareDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) {
    if (CurrentBackend().ShouldFail("EnumAdapterModes")) {
        return D3DERR_INVALIDCALL;
    }
    if (adapter != D3DADAPTER_DEFAULT || format != D3DFMT_R5G6B5 || displayMode == nullptr || mode >= modes_.size()) {
        return D3DERR_INVALIDCALL;
    }
    const DisplayMode& m = modes_[mode];
    *displayMode = D3DDISPLAYMODE{m.width, m.height, m.refreshHz, D3DFMT_R5G6B5};
    return D3D_OK;
}

HRESULT SoftwareDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
    if (CurrentBackend().ShouldFail("GetAdapterDisplayMode")) {
        return D3DERR_INVALIDCALL;
    }
    DisplayMode desktop{};
    if (adapter != D3DADAPTER_DEFAULT || displayMode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (!DesktopMode(&desktop)) {
        return D3DERR_NOTAVAILABLE;
    }
    *displayMode = D3DDISPLAYMODE{desktop.width, desktop.height, desktop.refreshHz, D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT SoftwareDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviourFlags,
                                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    if (device != nullptr) {
        *device = nullptr;
    }
    if (CurrentBackend().ShouldFail("CreateDevice")) {
        return D3DERR_INVALIDCALL;
    }
    if (device == nullptr || params == nullptr || adapter != D3DADAPTER_DEFAULT) {
        return D3DERR_INVALIDCALL;
    }
    if (deviceType != D3DDEVTYPE_HAL) {
        return deviceType == D3DDEVTYPE_REF ? D3DERR_NOTAVAILABLE : D3DERR_INVALIDCALL;
    }
    // Exactly one way of processing vertices must be asked for.
    const DWORD processing = behaviourFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                               kMixedVertexProcessing);
    // processing & (processing - 1) clears the lowest set bit, so a nonzero result means two
    // flags: software plus hardware is refused, as is neither.
    if (processing == 0 || (processing & (processing - 1)) != 0) {
        return D3DERR_INVALIDCALL;
    }
    // The refresh request is checked only for a full-screen device that leaves the rate to the
    // runtime and names a size.
    if (params->FullScreen_RefreshRateInHz == D3DPRESENT_RATE_DEFAULT && !params->Windowed &&
        params->BackBufferWidth != 0 && params->BackBufferHeight != 0) {
        CheckRequestedRefresh(params->BackBufferWidth, params->BackBufferHeight);
    }
    DisplayMode desktop{};
    const bool haveDesktop = DesktopMode(&desktop);
    DisplayMode mode{};
    const HRESULT checked =
        CheckFullScreenParameters(params, focusWindow, modes_, haveDesktop ? &desktop : nullptr, &mode, requestedHz_);
    if (checked < 0) {
        return checked;
    }
    // Tested after the parameters, so bad parameters get their own error even while another device
    // holds the output.
    if (g_outputTaken) {
        return D3DERR_NOTAVAILABLE;
    }
    std::string error;
    if (!CurrentBackend().OpenOutput(mode, &error)) {
        ReportOutputRefused(error);
        return D3DERR_NOTAVAILABLE;
    }
    SoftwareDevice* created = nullptr;
    try {
        created = new SoftwareDevice(this, focusWindow, *params, mode);
    } catch (const std::bad_alloc&) {
        // The output opened above is closed again, so a later CreateDevice can open it; the taken
        // flag is set only once the device exists.
        CurrentBackend().CloseOutput();
        return E_OUTOFMEMORY;
    }
    g_outputTaken = true;
    SetOutputWindow(focusWindow);
    *device = created;
    return D3D_OK;
}

}  // namespace platform

IDirect3D9* Direct3DCreate9(UINT sdkVersion) {
    using platform::CurrentBackend;
    // An injected failure is tested first, so it makes the call fail even with a correct SDK
    // version and a display.
    if (CurrentBackend().ShouldFail("Direct3DCreate9") || sdkVersion != D3D_SDK_VERSION || !CurrentBackend().HasDisplay()) {
        return nullptr;
    }
    return new platform::SoftwareDirect3D();
}

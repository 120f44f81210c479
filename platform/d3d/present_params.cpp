/*
 * Checks full-screen presentation parameters and picks the output mode from the mode list it is
 * given. `CheckFullScreenParameters` rejects bad parameters in a fixed order. It then turns a
 * default rate into a concrete one, through `NearestRefreshRate` when the command line asked for a
 * refresh and through `DefaultRefreshRate` otherwise. Finally it requires a mode matching the size
 * and rate exactly. It writes to `*chosen` and `BackBufferCount` only on success.
 */
#include "platform/d3d/present_params.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The match is exact, so a rate of 0 matches only modes that report 0.
bool Offers(const std::vector<DisplayMode>& modes, unsigned width, unsigned height, unsigned rate) {
    return std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
        return m.width == width && m.height == height && m.refreshHz == rate;
    });
}

}  // namespace

unsigned DefaultRefreshRate(unsigned width, unsigned height, const std::vector<DisplayMode>& modes,
                            const DisplayMode* desktop) {
    if (desktop != nullptr && desktop->width == width && desktop->height == height &&
        Offers(modes, width, height, desktop->refreshHz)) {
        return desktop->refreshHz;
    }
    if (Offers(modes, width, height, 60)) {
        return 60;
    }
    // The value stays 0 when no mode has this size.
    unsigned highest = 0;
    for (const DisplayMode& m : modes) {
        if (m.width == width && m.height == height) {
            highest = std::max(highest, m.refreshHz);
        }
    }
    return highest;
}

unsigned NearestRefreshRate(unsigned width, unsigned height, const std::vector<DisplayMode>& modes, double hz) {
    unsigned best = 0;
    // Rates come in ascending order, and a later rate must be strictly nearer to replace the
    // current best. So among equally near rates the lower one wins: for 59.5 Hz with 59 and 60
    // offered, 59 is kept. A rate exactly at the tolerance is taken only while nothing better has
    // been found.
    double bestDistance = kRefreshTolerance;
    for (unsigned rate : RefreshRatesOffered(width, height, modes)) {
        const double distance = std::fabs(static_cast<double>(rate) - hz);
        // Modes that report no rate are never chosen.
        if (rate != 0 && (distance < bestDistance || (distance == bestDistance && best == 0))) {
            best = rate;
            bestDistance = distance;
        }
    }
    return best;
}

std::vector<unsigned> RefreshRatesOffered(unsigned width, unsigned height, const std::vector<DisplayMode>& modes) {
    std::vector<unsigned> rates;
    for (const DisplayMode& m : modes) {
        if (m.width == width && m.height == height) {
            rates.push_back(m.refreshHz);
        }
    }
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    return rates;
}

HRESULT CheckFullScreenParameters(D3DPRESENT_PARAMETERS* params, HWND focusWindow, const std::vector<DisplayMode>& modes,
                                  const DisplayMode* desktop, DisplayMode* chosen, double requestedHz) {
    if (params == nullptr || chosen == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const D3DPRESENT_PARAMETERS& p = *params;
    if (p.Windowed) {
        return D3DERR_NOTAVAILABLE;  // this device only ever takes over the whole screen
    }
    if (focusWindow == nullptr) {
        return D3DERR_INVALIDCALL;  // a full-screen device needs the window that takes its input
    }
    if (p.BackBufferFormat != D3DFMT_R5G6B5 || p.BackBufferCount > 3) {
        return D3DERR_INVALIDCALL;
    }
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY ||
        (p.SwapEffect == D3DSWAPEFFECT_COPY && p.BackBufferCount > 1)) {
        return D3DERR_INVALIDCALL;
    }
    if (p.MultiSampleType != D3DMULTISAMPLE_NONE) {
        return D3DERR_NOTAVAILABLE;
    }
    if (p.MultiSampleQuality != 0) {
        return D3DERR_INVALIDCALL;
    }
    if (p.EnableAutoDepthStencil) {
        return D3DERR_NOTAVAILABLE;
    }
    if (p.PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT && p.PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
        p.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) {
        return D3DERR_INVALIDCALL;
    }
    // A rate the caller gives explicitly is kept even when the command line asked for one. If the
    // nearest or default choice comes back as 0, it passes the mode check below only where a mode
    // of that size reports 0.
    unsigned rate = p.FullScreen_RefreshRateInHz;
    if (rate == D3DPRESENT_RATE_DEFAULT && requestedHz > 0) {
        rate = NearestRefreshRate(p.BackBufferWidth, p.BackBufferHeight, modes, requestedHz);
    } else if (rate == D3DPRESENT_RATE_DEFAULT) {
        rate = DefaultRefreshRate(p.BackBufferWidth, p.BackBufferHeight, modes, desktop);
    }
    // The zero-size test is needed because a list holding a 0×0 mode would otherwise pass the mode
    // check.
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || !Offers(modes, p.BackBufferWidth, p.BackBufferHeight, rate)) {
        return D3DERR_INVALIDCALL;
    }
    *chosen = DisplayMode{p.BackBufferWidth, p.BackBufferHeight, rate};
    // A BackBufferCount of 0 is written back into the caller's parameters. This happens only after
    // every check has passed, so on failure the parameters are left unchanged.
    if (params->BackBufferCount == 0) {
        params->BackBufferCount = 1;
    }
    return D3D_OK;
}

}  // namespace platform

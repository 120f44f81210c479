// Presentation parameters of the full-screen device: the checks CreateDevice and Reset share,
// and the choice of the output mode. Pure: works on the mode list it is given.
#pragma once

#include <vector>

#include "platform/cli/run_options.h"
#include "platform/core/backend.h"
#include "platform/d3d9.h"

namespace platform {

// The refresh rate a size gets when none is asked for: the desktop's rate when the desktop runs
// at that size (and the rate is offered there), else 60 Hz when offered, else the highest rate
// offered. 0 when the size has no mode at all. desktop may be null (unknown).
unsigned DefaultRefreshRate(unsigned width, unsigned height, const std::vector<DisplayMode>& modes,
                            const DisplayMode* desktop);

// Checks full-screen parameters as Direct3D does and picks the output mode. On success returns
// D3D_OK, sets *chosen and writes a BackBufferCount of 0 back as 1 (as Direct3D does). Fails with
// D3DERR_INVALIDCALL for a missing focus window, a size or rate that no mode offers, a back buffer
// format other than R5G6B5, more than 3 back buffers or a bad swap effect, multisample quality or
// presentation interval; with D3DERR_NOTAVAILABLE for what this device does not offer: a windowed
// device, multisampling, an automatic depth buffer.
// requestedHz, when above 0, is the refresh asked for on the command line: a default rate then
// means the size's mode nearest to it (NearestRefreshRate).
HRESULT CheckFullScreenParameters(D3DPRESENT_PARAMETERS* params, HWND focusWindow, const std::vector<DisplayMode>& modes,
                                  const DisplayMode* desktop, DisplayMode* chosen, double requestedHz = 0);

// The rate of the size's mode nearest to hz, no further from it than kRefreshTolerance (the lower
// of two equally near); 0 when no mode of the size is that near.
unsigned NearestRefreshRate(unsigned width, unsigned height, const std::vector<DisplayMode>& modes, double hz);

// The rates the size's modes report, ascending and once each (0 for a mode that reports none).
std::vector<unsigned> RefreshRatesOffered(unsigned width, unsigned height, const std::vector<DisplayMode>& modes);

}  // namespace platform

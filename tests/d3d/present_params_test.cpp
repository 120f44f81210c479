/*
 * Tests the full-screen checks on present parameters against one fixed mode list. The checks
 * covered are nearest-rate matching, the list of offered rates, the default rate and
 * CheckFullScreenParameters itself. Every device test starts from what OutputPresentParams gives
 * at 800x600 and changes one thing, so each result is tied to a single field.
 */
#include "platform/d3d/present_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "setup/output_device.h"

namespace {

using platform::CheckFullScreenParameters;
using platform::DefaultRefreshRate;
using platform::DisplayMode;

// A non-null handle value that the test only passes along; a null window is refused in
// ChosenModeAndWrittenBackCount.
HWND const kWindow = reinterpret_cast<HWND>(0x4242);

// 800x600 is listed at three rates out of order, 1024x768 has no 60 Hz mode, and 640x480 reports
// rate 0; the tests below lean on each of these.
const std::vector<DisplayMode> kModes = {
    {800, 600, 75}, {800, 600, 60}, {800, 600, 72}, {1024, 768, 85}, {1024, 768, 70},
    {1280, 1024, 60}, {640, 480, 0},
};

// What the tool hands CreateDevice, at a size the modes offer.
D3DPRESENT_PARAMETERS ToolParameters() { return OutputPresentParams(kWindow, 800, 600); }

// A refresh asked for picks the size's mode nearest to it within half a hertz, and the device
// then runs that mode where the default rate would have given another.
TEST(PresentParameters, ARequestedRefreshPicksTheNearestModeWithinHalfAHertz) {
    // One rate lookup: the size, the rate asked for and the mode rate expected, with 0 meaning
    // none.
    const struct {
        unsigned w, h;
        double hz;
        unsigned rate;
    } cases[] = {
        {800, 600, 72, 72},     {800, 600, 71.5, 72}, {800, 600, 72.5, 72}, {800, 600, 72.51, 0},
        {800, 600, 59.94, 60},  {800, 600, 74.6, 75}, {800, 600, 66, 0},    {1024, 768, 60, 0},
        {640, 480, 0.4, 0},     // a mode reporting no rate is never the one asked for
        {1920, 1080, 60, 0},    // no such size
    };
    for (const auto& c : cases) {
        // Worked cases: 71.5 and 72.5 are exactly half a hertz from 72 and match, while 72.51 is
        // past it and gets 0. For 66 the nearest rates, 60 and 72, are 6 away, so it also gets 0.
        EXPECT_EQ(platform::NearestRefreshRate(c.w, c.h, kModes, c.hz), c.rate) << c.w << "x" << c.h << " " << c.hz;
    }
    // The offered rates come back sorted ascending, although kModes lists them as 75, 60, 72.
    EXPECT_EQ(platform::RefreshRatesOffered(800, 600, kModes), (std::vector<unsigned>{60, 72, 75}));

    D3DPRESENT_PARAMETERS params = ToolParameters();
    DisplayMode chosen{};
    // 74.8 is 0.2 from 75, so that mode is chosen; at 100 no 800x600 mode is within half a hertz,
    // so the call fails.
    ASSERT_EQ(CheckFullScreenParameters(&params, kWindow, kModes, nullptr, &chosen, 74.8), D3D_OK);
    EXPECT_EQ(chosen.refreshHz, 75u);
    EXPECT_EQ(params.FullScreen_RefreshRateInHz, 0u);  // the tool's parameters stay as it made them
    EXPECT_EQ(CheckFullScreenParameters(&params, kWindow, kModes, nullptr, &chosen, 100), D3DERR_INVALIDCALL);
    // A rate the tool names itself still wins over the one asked for.
    params.FullScreen_RefreshRateInHz = 60;
    ASSERT_EQ(CheckFullScreenParameters(&params, kWindow, kModes, nullptr, &chosen, 75), D3D_OK);
    EXPECT_EQ(chosen.refreshHz, 60u);
}

TEST(PresentParameters, DefaultRefreshRate) {
    // Desktop modes for the default rate: one at the tool's size, one at another size, and one at
    // the tool's size whose rate kModes does not offer there.
    const DisplayMode desktop72{800, 600, 72}, desktopOther{1280, 1024, 60}, desktopOddRate{800, 600, 50};
    struct Case {
        unsigned w, h;
        const DisplayMode* desktop;
        unsigned rate;
    };
    const Case cases[] = {
        {800, 600, &desktop72, 72},       // the desktop's own size keeps its rate
        {800, 600, &desktopOther, 60},    // another size: 60 Hz when offered
        {800, 600, &desktopOddRate, 60},  // the desktop's rate is not offered at its size
        {800, 600, nullptr, 60},
        {1024, 768, nullptr, 85},         // no 60 Hz: the highest
        {640, 480, nullptr, 0},           // rate unknown
        {1920, 1080, nullptr, 0},         // no such size
    };
    for (const Case& c : cases) {
        // 1024x768 offers 85 and 70 but not 60, so the highest, 85, is the default.
        EXPECT_EQ(DefaultRefreshRate(c.w, c.h, kModes, c.desktop), c.rate) << c.w << "x" << c.h;
    }
}

TEST(PresentParameters, ChecksAsDirect3DDoes) {
    struct Case {
        const char* what;
        std::function<void(D3DPRESENT_PARAMETERS&)> change;
        HRESULT result;
    };
    // Malformed parameters give D3DERR_INVALIDCALL; well-formed ones this device cannot run
    // (windowed, multisampling, a depth buffer) give D3DERR_NOTAVAILABLE.
    const Case cases[] = {
        {"the tool's parameters", [](D3DPRESENT_PARAMETERS&) {}, D3D_OK},
        {"three back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 3; }, D3D_OK},
        {"rate asked for", [](D3DPRESENT_PARAMETERS& p) { p.FullScreen_RefreshRateInHz = 75; }, D3D_OK},
        {"immediate presentation", [](D3DPRESENT_PARAMETERS& p) { p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE; }, D3D_OK},
        {"rate not offered", [](D3DPRESENT_PARAMETERS& p) { p.FullScreen_RefreshRateInHz = 85; }, D3DERR_INVALIDCALL},
        {"size not offered", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 801; }, D3DERR_INVALIDCALL},
        {"zero height", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferHeight = 0; }, D3DERR_INVALIDCALL},
        {"32-bit back buffer", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_X8R8G8B8; }, D3DERR_INVALIDCALL},
        {"unknown format", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferFormat = D3DFMT_UNKNOWN; }, D3DERR_INVALIDCALL},
        {"four back buffers", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferCount = 4; }, D3DERR_INVALIDCALL},
        {"no swap effect", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = static_cast<D3DSWAPEFFECT>(0); }, D3DERR_INVALIDCALL},
        {"copy with two buffers", [](D3DPRESENT_PARAMETERS& p) { p.SwapEffect = D3DSWAPEFFECT_COPY; p.BackBufferCount = 2; }, D3DERR_INVALIDCALL},
        {"multisample quality alone", [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleQuality = 1; }, D3DERR_INVALIDCALL},
        {"bad interval", [](D3DPRESENT_PARAMETERS& p) { p.PresentationInterval = 3; }, D3DERR_INVALIDCALL},
        {"windowed", [](D3DPRESENT_PARAMETERS& p) { p.Windowed = TRUE; }, D3DERR_NOTAVAILABLE},
        {"multisampling", [](D3DPRESENT_PARAMETERS& p) { p.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(2); }, D3DERR_NOTAVAILABLE},
        {"depth buffer", [](D3DPRESENT_PARAMETERS& p) { p.EnableAutoDepthStencil = TRUE; }, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS p = ToolParameters();
        c.change(p);
        DisplayMode chosen{};
        // No desktop mode and no requested refresh are passed here, so only the parameters decide
        // the result.
        EXPECT_EQ(CheckFullScreenParameters(&p, kWindow, kModes, nullptr, &chosen), c.result) << c.what;
    }
}

TEST(PresentParameters, ChosenModeAndWrittenBackCount) {
    D3DPRESENT_PARAMETERS p = ToolParameters();
    // A count of 0 is accepted and written back as 1.
    p.BackBufferCount = 0;
    const DisplayMode desktop{800, 600, 75};
    DisplayMode chosen{};
    // With the desktop at the tool's size, its 75 Hz is kept as the chosen rate.
    ASSERT_EQ(CheckFullScreenParameters(&p, kWindow, kModes, &desktop, &chosen), D3D_OK);
    EXPECT_EQ(chosen.width, 800u);
    EXPECT_EQ(chosen.height, 600u);
    EXPECT_EQ(chosen.refreshHz, 75u);
    EXPECT_EQ(p.BackBufferCount, 1u);

    // A null window, null parameters and an empty mode list are each refused.
    EXPECT_EQ(CheckFullScreenParameters(&p, nullptr, kModes, &desktop, &chosen), D3DERR_INVALIDCALL);
    EXPECT_EQ(CheckFullScreenParameters(nullptr, kWindow, kModes, &desktop, &chosen), D3DERR_INVALIDCALL);
    EXPECT_EQ(CheckFullScreenParameters(&p, kWindow, {}, &desktop, &chosen), D3DERR_INVALIDCALL);
}

}  // namespace

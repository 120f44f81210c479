// The three patterns on a real software device at arbitrary sizes: screens from
// 1x1 up to 8192 pixels a side, every layout value (out-of-range ones too), the
// counters at any value they can hold, any rate and any clock; and each pattern's
// own drawing at viewports no layout would give (off the screen, negative,
// larger than it). Whatever the case, nothing is read or written outside a surface.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame_driver.h"
#include "app/run_state.h"
#include "patterns/clock_dial.h"
#include "patterns/frame_log.h"
#include "patterns/moving_bars.h"
#include "patterns/patterns.h"
#include "platform/d3d9.h"
#include "platform/entry.h"
#include "setup/graphics_handles.h"
#include "setup/output_device.h"
#include "setup/output_window.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr std::int64_t kMaxSide = 8192;
// Each case's work is bounded by its surfaces: a case asking for more pixels than this keeps its
// width and gets a lower screen. Sides still reach 8192 (8192 x 128, 128 x 8192).
constexpr std::int64_t kMaxArea = std::int64_t{1} << 20;

HWND const kOutputWindow = reinterpret_cast<HWND>(0x0f22);

// A device of exactly this size: the virtual display is started again offering only that mode.
bool OpenDevice(unsigned width, unsigned height) {
    const std::string mode = std::to_string(width) + "x" + std::to_string(height) + "@60";
    setenv("OSTRIVAN_PLATFORM", "virtual", 1);
    setenv("OSTRIVAN_VIRTUAL_MODES", mode.c_str(), 1);
    setenv("OSTRIVAN_VIRTUAL_DESKTOP", mode.c_str(), 1);
    platform::StopPlatform();
    g_Graphics.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (g_Graphics.direct3d == nullptr) {
        return false;
    }
    return OpenOutputDevice(kOutputWindow, width, height) == nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputReader input(data, size);
    const auto width = static_cast<unsigned>(input.TakeInRange(1, kMaxSide));
    auto height = static_cast<unsigned>(input.TakeInRange(1, kMaxSide));
    if (std::int64_t{width} * height > kMaxArea) {
        height = static_cast<unsigned>(kMaxArea / width);
    }
    const auto pattern = input.Take<std::uint8_t>();
    const auto layout = input.Take<std::int32_t>();
    // The statistics keep their counters in these ranges (UpdateFrameStatistics wraps them); the
    // rate and the clock can be anything their types hold.
    g_RunState.FrameCounter = static_cast<std::uint32_t>(input.TakeInRange(0, 99999));
    g_RunState.TickIndex = static_cast<std::uint32_t>(input.TakeInRange(0, 59));
    g_RunState.WarningCountdown = static_cast<std::uint32_t>(input.TakeInRange(0, 30));
    g_RunState.Fps = input.Take<float>();
    g_RunState.ElapsedMs = input.Take<std::uint32_t>();
    g_RunState.VersionMajor = input.Take<std::uint32_t>();
    g_RunState.VersionMinor = input.Take<std::uint32_t>();
    g_RunState.ScreenWidth = width;
    g_RunState.ScreenHeight = height;
    g_RunState.Layout = layout;

    if (OpenDevice(width, height) && SUCCEEDED(g_Graphics.device->BeginScene())) {
        // Three kinds of case: a whole frame through a dispatcher and the overlay; or one
        // pattern's own drawing at a viewport of the input's choosing, after its dispatcher has
        // prepared the device with a layout that draws nothing.
        using Dispatcher = int (*)();
        using Drawing = int (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
        const Dispatcher dispatchers[] = {DrawClockPattern, DrawLogPattern, DrawBarsPattern};
        const Drawing drawings[] = {DrawClockDial, DrawFrameLog, DrawMovingBars};
        const int which = pattern % 3;
        if ((pattern & 0x80) == 0) {
            dispatchers[which]();
            DrawOverlay();
        } else {
            g_RunState.Layout = -1;
            dispatchers[which]();
            const auto x = static_cast<std::int32_t>(input.TakeInRange(-kMaxSide, kMaxSide));
            const auto y = static_cast<std::int32_t>(input.TakeInRange(-kMaxSide, kMaxSide));
            const auto w = static_cast<std::int32_t>(input.TakeInRange(-kMaxSide, kMaxSide));
            const auto h = static_cast<std::int32_t>(input.TakeInRange(-kMaxSide, kMaxSide));
            drawings[which](x, y, w, h);
        }
        g_Graphics.device->EndScene();
    }
    // The tool's own release: surface, device, Direct3D object, whichever exist.
    ReleaseGraphics();
    return 0;
}

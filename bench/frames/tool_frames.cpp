// Whole frames of the tool: RenderFrame with the pattern and layout set, on a device of the
// frame's size on the virtual backend, presenting without capture (the virtual display's clock
// advances one refresh per frame, so the measured rate stays steady and no warning shows).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/frame_driver.h"
#include "app/run_state.h"
#include "bench/frames/frame_sizes.h"
#include "bench/frames/statistics.h"
#include "setup/graphics_handles.h"
#include "setup/output_device.h"

namespace frames {

namespace {

// Enough frames for the log's ring to fill, the first rate window to close and any warning to
// pass, so every timed frame is one of steady running.
constexpr int kWarmUpFrames = 90;

// The device and off-screen surface the tool would have at this screen size; one at a time, as
// the virtual display has one output.
bool OpenDevice(ScreenSize size) {
    if (g_Graphics.direct3d == nullptr) {
        setenv("OSTRIVAN_PLATFORM", "virtual", 1);
        setenv("OSTRIVAN_VIRTUAL_MODES", "1024x768@60,1920x1080@60,3840x2160@60", 1);
        setenv("OSTRIVAN_VIRTUAL_FRAMES", "86400000", 1);  // the most a run may ask for: a day at 1000 Hz
        unsetenv("OSTRIVAN_CAPTURE");
        unsetenv("OSTRIVAN_SCRIPT");
        unsetenv("OSTRIVAN_VIRTUAL_FAIL");
        g_Graphics.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (g_Graphics.direct3d == nullptr) {
            return false;
        }
    }
    if (g_Graphics.device != nullptr && g_RunState.ScreenWidth == static_cast<std::uint32_t>(size.width) &&
        g_RunState.ScreenHeight == static_cast<std::uint32_t>(size.height)) {
        return true;
    }
    ReleaseOutputDevice();
    g_RunState.ScreenWidth = static_cast<std::uint32_t>(size.width);
    g_RunState.ScreenHeight = static_cast<std::uint32_t>(size.height);
    if (OpenOutputDevice(reinterpret_cast<HWND>(0x4242), g_RunState.ScreenWidth, g_RunState.ScreenHeight) != nullptr) {
        ReleaseOutputDevice();
        return false;
    }
    return true;
}

void StartOutput(int pattern, int layout) {
    g_RunState.Pattern = pattern;
    g_RunState.Layout = layout;
    g_RunState.VersionMajor = 1;
    g_RunState.VersionMinor = 4;
    g_RunState.StartMs = timeGetTime();
    g_RunState.LastFrameMs = g_RunState.StartMs;
    g_RunState.WindowStartMs = g_RunState.StartMs;
    g_RunState.FramesInWindow = 0;
    g_RunState.FrameCounter = 0;
    g_RunState.TickIndex = 0;
    g_RunState.Fps = 0.0f;
    g_RunState.WarningCountdown = 0;
}

void ToolFrame(benchmark::State& state, ScreenSize size, int pattern, int layout) {
    if (!OpenDevice(size)) {
        state.SkipWithError("no device of this size on the virtual backend");
        return;
    }
    StartOutput(pattern, layout);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        RenderFrame();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderFrame());
    }
}

}  // namespace

void RegisterToolBenchmarks(ScreenSize size) {
    for (int pattern = 0; pattern < 3; ++pattern) {
        for (int layout = 0; layout < 3; ++layout) {
            const std::string name =
                std::string("ostrivan/") + kPatternNames[pattern] + "/" + kLayoutNames[layout] + "/" + SizeName(size);
            WithFrameStatistics(benchmark::RegisterBenchmark(name.c_str(), ToolFrame, size, pattern, layout));
        }
    }
}

}  // namespace frames

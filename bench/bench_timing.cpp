// What presentation timing adds to a frame: the timing log's work per frame
// (with the log on and off), and one 1024 x 768 frame handed to the display
// through X Present and through the fallback (the window's own surface). The
// display cases need an X server (scripts/make_timing_performance.sh starts
// Xvfb) and are skipped without one. Presents wait for the refresh, so the
// figures that count are CPU times: the work on the tool's thread, not the wait.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/frame_timing.h"
#include "platform/core/timing_log.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"

namespace {

using namespace platform;

// One row through the log's formatting and its buffered file.
void BM_TimingLogRow(benchmark::State& state) {
    timing::TimingLog log;
    std::string error;
    if (!log.Open("/dev/null", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    log.SetOutput(timing::OutputInfo{1024, 768, 60, "present", 16666.7, "measured over 50 refreshes", "the X server's"});
    timing::FrameRow row{};
    row.beginUs = 1'000'000'000;
    std::uint64_t frame = 0;
    for (auto _ : state) {
        row.frame = static_cast<std::uint32_t>(frame % 100000);
        row.timeCodeMs = static_cast<std::uint32_t>(frame * 16);
        row.beginUs += 16667;
        row.callUs = row.beginUs + 400;
        row.returnUs = row.beginUs + 16000;
        row.shown = timing::Shown{true, 1000 + frame, row.beginUs + 16600, timing::ShownMode::Copy};
        log.Add(row);
        ++frame;
    }
    log.Close();
}
BENCHMARK(BM_TimingLogRow);

// The calls the device and the backend make for every frame (clock read, Present begins, the
// display's report, Present ends), with the log on (range 1) or off (range 0), on the virtual
// backend's clock.
void BM_TimingPerFrame(benchmark::State& state) {
    setenv("OSTRIVAN_PLATFORM", "virtual", 1);
    if (state.range(0) != 0) {
        setenv("OSTRIVAN_TIMING_LOG", "/dev/null", 1);
    } else {
        unsetenv("OSTRIVAN_TIMING_LOG");
    }
    std::string error;
    if (!timing::StartFromEnvironment(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::uint64_t us = 0;
    for (auto _ : state) {
        us += 16667;
        timing::NoteClockRead(static_cast<std::uint32_t>(us / 1000), us);
        timing::PresentBegins();
        timing::FrameShown(timing::CurrentPresent(), timing::Shown{true, us / 16667, us, timing::ShownMode::Copy});
        timing::PresentEnds();
    }
    // The summary line goes to standard output; keep it out of the figures.
    std::FILE* saved = stdout;
    stdout = std::fopen("/dev/null", "w");
    timing::Finish();
    std::fclose(stdout);
    stdout = saved;
    unsetenv("OSTRIVAN_TIMING_LOG");
}
BENCHMARK(BM_TimingPerFrame)->Arg(0)->Arg(1);

// One frame presented on the X display: range 1 through X Present, 0 through the fallback.
void BM_PresentFrame(benchmark::State& state) {
    const bool xPresent = state.range(0) != 0;
    setenv("OSTRIVAN_X_PRESENT", xPresent ? "on" : "off", 1);
    const Backend& backend = SdlBackend();
    std::string error;
    if (!backend.Init(&error) || !backend.HasDisplay()) {
        state.SkipWithError("no X display");
        return;
    }
    DisplayMode mode{};
    if (!backend.GetDesktopMode(&mode) || !backend.OpenOutput(mode, &error)) {
        state.SkipWithError(("cannot open the output: " + error).c_str());
        backend.Shutdown();
        return;
    }
    const int width = static_cast<int>(mode.width), height = static_cast<int>(mode.height);
    // No row of one colour, which X Present would have the server fill: the whole frame is
    // converted and sent, the most a frame can cost.
    std::vector<std::uint16_t> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<std::uint16_t>(i * 40503u >> 3);
    }
    std::uint16_t colour = 0;
    for (auto _ : state) {
        picture[static_cast<std::size_t>(colour) % picture.size()] = colour;  // a frame that changes
        ++colour;
        backend.PresentOutput(platform::PixelView{picture.data(), width, height, width}, {platform::PixelBox{0, 0, width, height}});
    }
    state.SetLabel(sdl::DescribeOutput());
    backend.CloseOutput();
    backend.Shutdown();
    unsetenv("OSTRIVAN_X_PRESENT");
}
// Each frame waits for a refresh: a fixed number of frames keeps a case to a few seconds.
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(1)->Iterations(240)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Commits twice within one refresh on a real Wayland compositor, many times
// over: the compositor shows only the later commit of each pair and discards
// the earlier, and the timing log must say so (present_mode "discarded") and
// count each discarded frame as missed. The first commit of a pair waits for
// the compositor as every frame does; the second follows at once.
// Runs with OSTRIVAN_PLATFORM=sdl and OSTRIVAN_TIMING_LOG set; the calling
// script reads the log. Exit codes: 0 done, 1 failed, 77 not on Wayland.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/frame_timing.h"
#include "platform/entry.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/wayland_feedback.h"

namespace {

using namespace platform;

constexpr int kPairs = 40;

// One commit, bracketed as the device brackets a Present, so the log has the frame's row.
bool Commit(const std::vector<std::uint16_t>& picture, int width, int height, sdl::Pacing pacing) {
    timing::PresentBegins();
    const std::vector<PixelBox> whole = {PixelBox{0, 0, width, height}};
    const bool ok =
        sdl::PresentWaylandFrame(PixelView{picture.data(), width, height, width}, whole, timing::CurrentPresent(), pacing);
    timing::PresentEnds();
    return ok;
}

}  // namespace

int main() {
    StartPlatform();
    const Backend& backend = CurrentBackend();
    if (!backend.HasDisplay()) {
        std::printf("no display: %s\n", sdl::NoDisplayReason().c_str());
        return 77;
    }
    DisplayMode desktop{};
    std::string error;
    if (!backend.GetDesktopMode(&desktop) || !backend.OpenOutput(desktop, &error)) {
        std::printf("cannot open the output: %s\n", error.c_str());
        return 1;
    }
    if (!sdl::WaylandFeedbackOpen()) {
        std::printf("not on the Wayland feedback path: %s\n", sdl::DescribeOutput().c_str());
        backend.CloseOutput();
        StopPlatform();
        return 77;
    }
    const int width = static_cast<int>(desktop.width), height = static_cast<int>(desktop.height);
    std::vector<std::uint16_t> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    bool ok = true;
    for (int pair = 0; pair < kPairs && ok; ++pair) {
        InputEvent event;
        while (backend.PollEvent(&event)) {
        }
        picture.assign(picture.size(), static_cast<std::uint16_t>(pair % 2 == 0 ? 0xF800 : 0x001F));
        ok = Commit(picture, width, height, sdl::Pacing::ByCompositor) &&
             Commit(picture, width, height, sdl::Pacing::Unpaced);
    }
    backend.CloseOutput();
    StopPlatform();  // writes the log and its summary line
    std::printf(ok ? "committed %d pairs\n" : "the compositor connection broke\n", kPairs);
    return ok ? 0 : 1;
}

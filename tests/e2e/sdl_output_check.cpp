// Drives the SDL backend alone on a real (or Xvfb) display: opens the output at
// the desktop mode, shows a picture of known colours, measures the presented
// frame rate, then waits for Escape on the output. The calling script takes the
// screenshot and presses the key. Exit codes: 0 passed, 1 failed, 77 no display.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/pixels.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/user32.h"

namespace {

using namespace platform;

constexpr int kWarmUpFrames = 10;
constexpr int kTimedFrames = 120;
constexpr std::uint64_t kKeyWaitSeconds = 60;

// The areas the script reads back. The upper half: a red top-left corner, full green left, white
// right, rows of more than one colour that the X Present path converts. The lower half: rows of one
// colour from edge to edge, full green and then the clock's dark blue (0x004080 becomes (0, 65, 132)
// after the round trip), which the X server fills itself.
std::vector<std::uint16_t> MakePicture(int width, int height) {
    std::vector<std::uint16_t> picture(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint16_t colour = x < width / 2 ? 0x07E0 : 0xFFFF;
            if (x < 100 && y < 50) {
                colour = 0xF800;
            } else if (y >= height / 2) {
                colour = y < height * 3 / 4 ? 0x07E0 : D3DColorToR5G6B5(0xFF004080);
            }
            picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = colour;
        }
    }
    return picture;
}

const char* KindName(EventKind kind) {
    static const char* const names[] = {"KeyDown", "KeyUp", "MouseDown", "MouseUp", "MouseMove", "Activate", "Deactivate", "Close"};
    return names[static_cast<int>(kind)];
}

}  // namespace

int main() {
    const Backend& backend = SdlBackend();
    std::string error;
    if (!backend.Init(&error)) {
        std::printf("init failed: %s\n", error.c_str());
        return 1;
    }
    if (!backend.HasDisplay()) {
        std::printf("no display: %s\n", sdl::NoDisplayReason().c_str());
        return 77;
    }
    for (const DisplayMode& mode : backend.ListModes()) {
        std::printf("mode %ux%u@%u\n", mode.width, mode.height, mode.refreshHz);
    }
    DisplayMode desktop{};
    if (!backend.GetDesktopMode(&desktop) || !backend.OpenOutput(desktop, &error)) {
        std::printf("cannot open the output: %s\n", error.c_str());
        return 1;
    }
    std::printf("desktop %ux%u@%u, %s\n", desktop.width, desktop.height, desktop.refreshHz, sdl::DescribeOutput().c_str());
    backend.SetCursorVisible(false);

    const int width = static_cast<int>(desktop.width), height = static_cast<int>(desktop.height);
    const std::vector<std::uint16_t> picture = MakePicture(width, height);
    // A black first frame, so the picture's pixels must all come from what its frames send; they
    // send it as the damage of three boxes, as a frame drawn in parts does.
    const std::vector<std::uint16_t> black(picture.size(), 0);
    const std::vector<platform::PixelBox> parts{{0, 0, width, height / 2},
                                                {0, height / 2, width / 3, height},
                                                {width / 3, height / 2, width, height}};
    // When each timed Present returned.
    std::vector<std::uint64_t> returns;
    for (int frame = 0; frame < kWarmUpFrames + kTimedFrames; ++frame) {
        const platform::PixelView shown{frame == 0 ? black.data() : picture.data(), width, height, width};
        if (!backend.PresentOutput(shown, frame == 0 ? std::vector{platform::PixelBox{0, 0, width, height}} : parts)) {
            std::printf("present %d: output lost\n", frame);
            return 1;
        }
        if (frame >= kWarmUpFrames - 1) {
            returns.push_back(backend.NowMicroseconds());
        }
        // Events are taken between frames, as the tool takes them: an expose or a new size among
        // them makes the next frame go whole.
        for (InputEvent ignored; backend.PollEvent(&ignored);) {
        }
    }
    const double seconds = static_cast<double>(returns.back() - returns.front()) / 1e6;
    const double rate = kTimedFrames / seconds;
    const double expected = desktop.refreshHz != 0 ? desktop.refreshHz : 60.0;
    std::printf("presented %d frames in %.4f s: %.3f Hz (expected %.0f)\n", kTimedFrames, seconds, rate, expected);
    // What pacing means, whatever the load: never faster than the refresh. Each frame is shown at a
    // refresh of its own, so k frames after the first, at least k - 1 whole periods have passed (one
    // is slack for the jitter of a wait's end). A busy machine may make frames late, and so the
    // rate low; that is a matter for the benchmarks, not a fault of pacing.
    const double periodUs = 1e6 / expected;
    bool paced = true;
    for (std::size_t k = 1; k < returns.size(); ++k) {
        const double elapsedUs = static_cast<double>(returns[k] - returns.front());
        if (elapsedUs < static_cast<double>(k - 1) * periodUs) {
            std::printf("frame %zu returned %.0f us after the first: ahead of the refresh\n", k, elapsedUs);
            paced = false;
            break;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // The script presses Escape after its screenshot; give up after a while rather than hang.
    bool escape = false;
    const std::uint64_t giveUp = backend.NowMicroseconds() + kKeyWaitSeconds * 1'000'000;
    while (!escape && backend.NowMicroseconds() < giveUp) {
        InputEvent event;
        if (!backend.PollEvent(&event)) {
            SDL_Delay(10);
            continue;
        }
        std::printf("event %s target=%s vk=%u alt=%d\n", KindName(event.kind),
                    event.target == EventTarget::Output ? "output" : "dialog", event.vk, event.alt ? 1 : 0);
        escape = (event.kind == EventKind::KeyDown && event.vk == VK_ESCAPE) || event.kind == EventKind::Close;
    }
    std::printf("query %d\n", static_cast<int>(backend.QueryOutput()));
    backend.CloseOutput();
    backend.Shutdown();
    std::printf(paced ? "paced\n" : "NOT PACED\n");
    if (!escape) {
        std::printf("no Escape arrived\n");
    }
    return paced && escape ? 0 : 1;
}

/*
 * Runs the built tool headless on a virtual desktop and clock, captures chosen frames as pictures,
 * and works out what each frame must show. CaptureRun passes the screen mode, frame count and
 * capture list through the environment, and scripts the pattern changes and two 40 ms stalls.
 * TruthOf replays the tool's rate and warning logic over the virtual clock that StartMsOf derives,
 * so kStallFrames must agree with the script's stall lines. DisplayPicture cuts one display out of
 * a whole-screen capture.
 */
#include "tests/reader/captured_runs.h"

#include <opencv2/imgcodecs.hpp>

#include <cmath>
#include <cstdio>

#include "tests/support/run_program.h"

namespace scene {
namespace {

// These must match the "at 160 stall 40" and "at 250 stall 40" lines of the script below, or
// TruthOf's times drift from the run's.
constexpr int kStallFrames[] = {160, 250};
constexpr unsigned kStallMs = 40;

// The screen mode that gives each display of the layout this size.
std::string ModeOf(Layout layout, const cv::Size& display) {
    // A 1024x768 display gives "2048x768" for a horizontal span, "1024x1536" for a vertical one,
    // and "1024x768" in Clone.
    const cv::Size screen = layout == Layout::HorizontalSpan ? cv::Size(2 * display.width, display.height)
                            : layout == Layout::VerticalSpan ? cv::Size(display.width, 2 * display.height)
                                                             : display;
    return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

// The virtual clock at the start of frame k: one 60 Hz period per frame in whole microseconds
// (the remainder carried), plus the stalls of earlier frames; the tool reads milliseconds.
unsigned StartMsOf(int frame) {
    // Computing from the frame number, not by adding periods, keeps rounding from piling up. Frame
    // 161 gives 2683333 us plus 40000 for the stall at 160, so 2723 ms; frame 160 itself gets no
    // stall because the test is strict.
    unsigned long long us = static_cast<unsigned long long>(frame) * 1000000ull / 60ull;
    for (const int stall : kStallFrames) {
        us += frame > stall ? kStallMs * 1000ull : 0ull;
    }
    return static_cast<unsigned>(us / 1000ull);
}

}  // namespace

const char* LayoutName(Layout layout) {
    switch (layout) {
        case Layout::Clone:
            return "clone";
        case Layout::HorizontalSpan:
            return "horizontal span";
        case Layout::VerticalSpan:
            return "vertical span";
    }
    return "?";
}

FrameTruth TruthOf(int frame) {
    // The frame statistics as the tool keeps them, run forward to the wanted frame.
    unsigned framesInWindow = 0, windowStart = 0, lastFrame = 0, countdown = 0;
    float fps = 0.0f;
    // Frame k's truth is taken before frame k updates the state, so it reflects frames 0 to k-1.
    for (int k = 0;; ++k) {
        if (k == frame) {
            FrameTruth truth;
            // The counter wraps at 100000.
            truth.counter = static_cast<unsigned>(k) % 100000u;
            truth.timeMs = StartMsOf(k);
            char text[32];
            // The rate goes through its printed one-decimal text, so rounding matches the screen;
            // 59.96 prints "60.0" and gives 600.
            std::snprintf(text, sizeof text, "%.1f", static_cast<double>(fps));
            truth.fpsTenths = static_cast<unsigned>(std::lround(std::atof(text) * 10.0));
            truth.warning = countdown > 0;
            return truth;
        }
        const unsigned now = StartMsOf(k);
        ++framesInWindow;
        // The rate is refreshed once a window reaches 500 ms. Frame 30 starts at 500 ms after 31
        // counted frames, so fps = 31 * 1000 / 500 = 62.0.
        if (now - windowStart >= 500) {
            fps = static_cast<float>(framesInWindow * 1000.0 / (now - windowStart));
            framesInWindow = 0;
            windowStart = now;
        }
        if (countdown > 0) {
            --countdown;
        }
        // The 30-frame countdown restarts while there is no rate yet, when the gap since the last
        // frame exceeds 1.8 periods, or when the rate leaves 40 to 130. Warning shows while it is
        // above 0.
        if (!(fps > 0.0f)) {
            countdown = 30;
        } else if (1.0 / fps * 1.8 < (now - lastFrame) / 1000.0) {
            countdown = 30;
        }
        if (fps > 130.0f || fps < 40.0f) {
            countdown = 30;
        }
        lastFrame = now;
    }
}

cv::Mat CapturedRun::DisplayPicture(int frame, int display) const {
    const auto found = frames.find(frame);
    // A frame that was not captured gives an empty Mat.
    if (found == frames.end()) {
        return {};
    }
    const cv::Mat& all = found->second;
    switch (layout) {
        case Layout::Clone:
            // Clone returns the stored Mat itself, while the spans return their own copies of a
            // half. For a 2048-wide screen, display 1 is columns 1024 to 2048.
            return all;
        case Layout::HorizontalSpan:
            return all.colRange(display * all.cols / 2, (display + 1) * all.cols / 2).clone();
        case Layout::VerticalSpan:
            return all.rowRange(display * all.rows / 2, (display + 1) * all.rows / 2).clone();
    }
    return {};
}

CapturedRun CaptureRun(Layout layout, const std::vector<int>& frames, cv::Size displaySize) {
    CapturedRun run;
    run.layout = layout;
    run.displaySize = displaySize;
    const std::string mode = ModeOf(layout, displaySize);
    std::string list;
    // The capture list is comma-separated with no trailing comma, as "30,31,32".
    for (const int frame : frames) {
        list += (list.empty() ? "" : ",") + std::to_string(frame);
    }
    ostrivan_test::RunOptions options;
    options.environment = {{"OSTRIVAN_VIRTUAL_MODES", "1024x768," + mode},
                           {"OSTRIVAN_VIRTUAL_DESKTOP", mode},
                           {"OSTRIVAN_VIRTUAL_FRAMES", std::to_string(kRunFrames)},
                           {"OSTRIVAN_CAPTURE_FRAMES", list}};
    // Three hundred frames, a hundred of them written as pictures: slow under the sanitizers on a
    // busy machine, so the run gets more time than a plain headless run needs.
    options.timeoutSeconds = 240;
    options.hasScript = true;
    // The dialog keys choose the span layout before the run. "Right" at frames 100 and 200 moves
    // from the clock to the log and then to the bars, matching kLogFirst and kBarsFirst.
    options.script = std::string(layout == Layout::HorizontalSpan ? "dialog key alt+h\n"
                                 : layout == Layout::VerticalSpan ? "dialog key alt+v\n"
                                                                  : "") +
                     "at 100 key Right\nat 160 stall 40\nat 200 key Right\nat 250 stall 40\n";
    const ostrivan_test::ProgramRun program = ostrivan_test::RunProgram(options);
    // Not starting, timing out and a non-zero exit all count as a failed run, with the tool's
    // stderr appended.
    if (!program.started || program.timedOut || program.exitCode != 0) {
        run.error = "the tool did not run: " + program.error + program.standardError;
        return run;
    }
    for (const int frame : frames) {
        const cv::Mat picture = cv::imread(program.FramePath(static_cast<std::uint64_t>(frame)), cv::IMREAD_COLOR);
        // The first listed frame that cannot be loaded ends the capture with an error, leaving the
        // frames map partly filled.
        if (picture.empty()) {
            run.error = "frame " + std::to_string(frame) + " was not captured";
            return run;
        }
        run.frames[frame] = picture;
    }
    return run;
}

}  // namespace scene

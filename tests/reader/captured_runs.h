// The tool's own frames for the reader's tests: one headless run per layout that shows the
// clock, then the log, then the bars, with two stalls that raise "Warning", and the exact
// numbers every frame of that run shows (worked out the way the tool counts them).
#pragma once

#include <opencv2/core.hpp>

#include <map>
#include <string>
#include <vector>

namespace scene {

enum class Layout { Clone, HorizontalSpan, VerticalSpan };

// What frame k of the run shows.
struct FrameTruth {
    unsigned counter = 0;
    unsigned timeMs = 0;
    unsigned fpsTenths = 0;  // as printed with one decimal; 0 before the first rate
    bool warning = false;
};

// Frames 0-99 show the clock, 100-199 the log, 200-299 the bars; frames 160 and 250 stall
// for 40 ms, so "Warning" shows on frames 161-190 and 251-280 as well as at the start.
struct CapturedRun {
    Layout layout = Layout::Clone;
    cv::Size displaySize{1024, 768};  // one display's size: the whole screen in Clone, half in the spans
    std::map<int, cv::Mat> frames;  // BGR, the whole screen
    std::string error;              // why the run failed; empty when it worked
    // The picture one display shows: the whole frame in Clone, its half in the spans.
    cv::Mat DisplayPicture(int frame, int display) const;
};

constexpr int kRunFrames = 300;
constexpr int kClockFirst = 0, kLogFirst = 100, kBarsFirst = 200;

// Runs the built tool headless, each display `displaySize` pixels (the screen twice that wide
// or high in the spans), and captures the listed frames.
CapturedRun CaptureRun(Layout layout, const std::vector<int>& frames, cv::Size displaySize = {1024, 768});

// The numbers frame k shows, for k < kRunFrames.
FrameTruth TruthOf(int frame);

const char* LayoutName(Layout layout);

}  // namespace scene

// The reader's one entry call: every display of one picture, where it is and what it shows.
// A display is either read (every number checked against what the same picture shows in
// another way), seen blended (two frames exposed together) or unreadable, with the reason; a
// caller can never take a refused display for a reading, since its numbers are simply absent.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace reader {

enum class Pattern { Unknown, ClockDial, FrameLog, MovingBars };
enum class Status { Read, Blended, Unreadable };

struct Options {
    // Displays whose screen covers fewer picture pixels than this are not looked at.
    double minScreenArea = 2500.0;
    // The least template agreement a digit needs, and the least lead over the second-best digit.
    double minDigitScore = 0.55;
    double minDigitMargin = 0.2;
    // How much better another digit may explain the part of a cell above or below some row
    // than the digit read (LineRead::split): whole digits stay near 0.02 in a sharp picture and
    // below 0.14 on a screen whose corners were found a little off; a tear through the line
    // that leaves the top of one digit over the bottom of another gives up to 0.5.
    double maxDigitSplit = 0.15;
};

struct DisplayReading {
    // Corners of the screen in picture pixels: top-left, top-right, bottom-right, bottom-left.
    std::array<cv::Point2f, 4> quad{};
    Status status = Status::Unreadable;
    std::string reason;  // why the display is unreadable or blended; empty when read
    Pattern pattern = Pattern::Unknown;
    std::string position;  // "left", "right", "top", "bottom" or "centre", from where it sits
    // Present only when status is Read.
    std::optional<unsigned> counter;       // 0..99999
    std::optional<unsigned> timeMs;        // the time code in milliseconds
    std::optional<unsigned> fpsTenths;     // the rate in tenths of frames per second; absent when not shown
    bool warning = false;
    // For a blended display: the two consecutive counters whose frames lie over each other, when
    // the picture's structure shows them; the numbers are not a reading.
    std::optional<unsigned> blendedFirst;
    // The pixel grid the screen was read in: the log and the bars read only in their screen's
    // own size, the dial in any grid of its proportions. Empty unless read.
    cv::Size screenSize;
};

// Takes back a display's reading: unreadable for `reason`, with none of the numbers it held,
// for a check that finds them doubtful only once the display was read.
void RefuseReading(DisplayReading& display, std::string reason);

// Finds and reads every display in a BGR picture (8 bits a channel). Never throws for any
// picture content; an empty picture yields no displays. Displays come sorted by position:
// left to right, or top to bottom when stacked.
std::vector<DisplayReading> ReadDisplays(const cv::Mat& bgr, const Options& options = {});

// Reads the displays an earlier picture of the same camera showed (a video's earlier frame, all
// of them read), each looked for again where its screen was instead of in the whole picture,
// within `reach` picture pixels of its sides, and read at the size it was read at first. Nothing
// when any of them is no longer a whole screen there or is not read: the caller then searches
// the whole picture.
std::optional<std::vector<DisplayReading>> ReadDisplaysNear(const cv::Mat& bgr, const std::vector<DisplayReading>& before,
                                                            double reach, const Options& options = {});

const char* PatternName(Pattern pattern);
const char* StatusName(Status status);

}  // namespace reader

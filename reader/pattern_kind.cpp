// Telling the patterns apart by colour: the dial is mostly dark blue, the log mostly white with
// black text, the bars half white and half strong red, green and blue.
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "reader/byte_counts.h"
#include "reader/pattern_kind.h"
#include "reader/pattern_readers.h"

namespace reader {

namespace {

// The levelled picture's three channels, each a plane of its own (the picture's own channels
// when it is left as it is).
std::vector<cv::Mat> LevelledChannels(const cv::Mat& overview) {
    std::vector<cv::Mat> channels;
    cv::split(overview, channels);
    for (cv::Mat& channel : channels) {
        ByteCounts values;
        for (int y = 0; y < channel.rows; ++y) {
            const std::uint8_t* row = channel.ptr<std::uint8_t>(y);
            for (int x = 0; x < channel.cols; ++x) {
                values.Add(row[x]);
            }
        }
        const double dark = values.NthSmallest(values.total() / 100);
        const double light = values.NthSmallest(values.total() * 99 / 100);
        // A channel without a real spread (a screen too dark to tell) is left as it is.
        if (light - dark < 32) {
            cv::split(overview, channels);
            return channels;
        }
        channel.convertTo(channel, CV_8U, 255.0 / (light - dark), -dark * 255.0 / (light - dark));
    }
    return channels;
}

}  // namespace

cv::Mat Levelled(const cv::Mat& overview) {
    if (overview.empty()) {
        return overview;
    }
    cv::Mat levelled;
    cv::merge(LevelledChannels(overview), levelled);
    return levelled;
}

PatternColours CountPatternColours(const cv::Mat& original) {
    PatternColours counts;
    counts.total = static_cast<int>(original.total());
    if (original.empty()) {
        return counts;
    }
    // Counted on the levelled channels as planes: each test then reads three plain rows, which
    // the compiler works on many pixels at a time.
    const std::vector<cv::Mat> channels = LevelledChannels(original);
    const cv::Mat brightest = cv::max(cv::max(channels[0], channels[1]), channels[2]);
    ByteCounts brightestCounts;
    for (int y = 0; y < brightest.rows; ++y) {
        const std::uint8_t* row = brightest.ptr<std::uint8_t>(y);
        for (int x = 0; x < brightest.cols; ++x) {
            brightestCounts.Add(row[x]);
        }
    }
    const double white = std::max(32, static_cast<int>(brightestCounts.NthSmallest(brightestCounts.total() * 95 / 100)));
    // Each test of a level against a share of white, as whole-number bounds: an integer level is
    // above a real bound exactly when it is above its floor, and below it exactly when below its
    // ceiling. Blue's lead over red: a fifth of a whole-number white is either whole (the
    // rounding of 0.2 stays under half a unit of the product) or at least a fifth away from a
    // whole number, so adding red's level cannot carry it across one and the floor of the sum
    // is red's level plus the floor of the fifth. With no table to look up, the loop runs on
    // many pixels at once.
    const int blueLead = static_cast<int>(std::floor(0.2 * white));
    const int blueAbove = static_cast<int>(std::floor(0.25 * white));
    const int spreadAbove = static_cast<int>(std::floor(0.45 * white));
    const int lightAbove = static_cast<int>(std::floor(0.7 * white));
    const int darkBelow = static_cast<int>(std::ceil(0.35 * white));
    for (int y = 0; y < original.rows; ++y) {
        const std::uint8_t* blue = channels[0].ptr<std::uint8_t>(y);
        const std::uint8_t* green = channels[1].ptr<std::uint8_t>(y);
        const std::uint8_t* red = channels[2].ptr<std::uint8_t>(y);
        int blueish = 0, saturated = 0, light = 0, dark = 0;
        for (int x = 0; x < original.cols; ++x) {
            const int b = blue[x], g = green[x], r = red[x];
            const int hi = std::max(b, std::max(g, r)), lo = std::min(b, std::min(g, r));
            blueish += (b - r > blueLead) & (b > g) & (b > blueAbove);
            saturated += hi - lo > spreadAbove;
            light += lo > lightAbove;
            dark += hi < darkBelow;
        }
        counts.blueish += blueish;
        counts.saturated += saturated;
        counts.light += light;
        counts.dark += dark;
    }
    return counts;
}

Pattern ClassifyPattern(const cv::Mat& original) {
    const PatternColours counts = CountPatternColours(original);
    if (counts.total == 0) {
        return Pattern::Unknown;
    }
    const double total = counts.total;
    if (counts.blueish > 0.5 * total) {
        return Pattern::ClockDial;
    }
    if (counts.saturated > 0.25 * total && counts.saturated < 0.75 * total && counts.light > 0.15 * total) {
        return Pattern::MovingBars;
    }
    // The log's black lines set it apart from a pale wall.
    if (counts.light > 0.55 * total && counts.saturated < 0.1 * total && counts.dark > 0.005 * total &&
        counts.dark < 0.3 * total) {
        return Pattern::FrameLog;
    }
    return Pattern::Unknown;
}

}  // namespace reader

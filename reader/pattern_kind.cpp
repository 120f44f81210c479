// Telling the patterns apart by colour: the dial is mostly dark blue, the log mostly white with
// black text, the bars half white and half strong red, green and blue.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "reader/byte_counts.h"
#include "reader/pattern_readers.h"

namespace reader {

namespace {

// The screen's colours as the tool drew them, as far as a camera's white balance and a veil of
// stray light allow: each channel stretched from its darkest to its lightest levels (every
// pattern holds black text or ticks and white text or ground), ignoring the extreme hundredth.
cv::Mat Levelled(const cv::Mat& overview) {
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
        if (values.total() == 0) {
            return overview;
        }
        const double dark = values.NthSmallest(values.total() / 100);
        const double light = values.NthSmallest(values.total() * 99 / 100);
        // A channel without a real spread (a screen too dark to tell) is left as it is.
        if (light - dark < 32) {
            return overview;
        }
        channel.convertTo(channel, CV_8U, 255.0 / (light - dark), -dark * 255.0 / (light - dark));
    }
    cv::Mat levelled;
    cv::merge(channels, levelled);
    return levelled;
}

}  // namespace

Pattern ClassifyPattern(const cv::Mat& original) {
    const cv::Mat overview = Levelled(original);
    ByteCounts brightest;
    for (int y = 0; y < overview.rows; ++y) {
        const cv::Vec3b* row = overview.ptr<cv::Vec3b>(y);
        for (int x = 0; x < overview.cols; ++x) {
            brightest.Add(std::max({row[x][0], row[x][1], row[x][2]}));
        }
    }
    if (brightest.total() == 0) {
        return Pattern::Unknown;
    }
    const double white = std::max(32, static_cast<int>(brightest.NthSmallest(brightest.total() * 95 / 100)));
    int blueish = 0, saturated = 0, light = 0, dark = 0;
    for (int y = 0; y < overview.rows; ++y) {
        const cv::Vec3b* row = overview.ptr<cv::Vec3b>(y);
        for (int x = 0; x < overview.cols; ++x) {
            const int b = row[x][0], g = row[x][1], r = row[x][2];
            const int hi = std::max({b, g, r}), lo = std::min({b, g, r});
            blueish += (b > r + 0.2 * white && b > g && b > 0.25 * white) ? 1 : 0;
            saturated += (hi - lo > 0.45 * white) ? 1 : 0;
            light += (lo > 0.7 * white) ? 1 : 0;
            dark += (hi < 0.35 * white) ? 1 : 0;
        }
    }
    const double total = static_cast<double>(overview.total());
    if (blueish > 0.5 * total) {
        return Pattern::ClockDial;
    }
    if (saturated > 0.25 * total && saturated < 0.75 * total && light > 0.15 * total) {
        return Pattern::MovingBars;
    }
    // The log's black lines set it apart from a pale wall.
    if (light > 0.55 * total && saturated < 0.1 * total && dark > 0.005 * total && dark < 0.3 * total) {
        return Pattern::FrameLog;
    }
    return Pattern::Unknown;
}

}  // namespace reader

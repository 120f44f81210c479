// Telling the patterns apart by colour: the dial is mostly dark blue, the log mostly white with
// black text, the bars half white and half strong red, green and blue.
#include <algorithm>
#include <vector>

#include "reader/pattern_readers.h"

namespace reader {

Pattern ClassifyPattern(const cv::Mat& overview) {
    std::vector<int> brightest;
    brightest.reserve(overview.total());
    for (int y = 0; y < overview.rows; ++y) {
        const cv::Vec3b* row = overview.ptr<cv::Vec3b>(y);
        for (int x = 0; x < overview.cols; ++x) {
            brightest.push_back(std::max({row[x][0], row[x][1], row[x][2]}));
        }
    }
    if (brightest.empty()) {
        return Pattern::Unknown;
    }
    auto at = brightest.begin() + static_cast<long>(brightest.size() * 95 / 100);
    std::nth_element(brightest.begin(), at, brightest.end());
    const double white = std::max(32, *at);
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

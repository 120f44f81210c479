#include "reader/moire.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace reader {
namespace {

// A screen pixel's three stripes lie within it: a blur of this share of its width averages
// them while the text's strokes, a pixel wide at least, stay.
constexpr double kStripeBlur = 0.4;
// The beat's bands are tens of screen pixels apart where the two pitches are close (which is
// also where they are strongest); the colour is smoothed over this many screen pixels.
constexpr double kColourReach = 40.0;
// The colour is smoothed at a coarser scale, where the reach is this many samples: the same
// result within a level, at a small part of a full-size blur's cost.
constexpr double kCoarseReach = 4.0;
// Pixels whose surroundings (over kAround screen pixels) stay below this share of the screen's
// white keep their own colour, those above the other take the smoothed colour of the light
// around them, and those between a mix of the two.
constexpr double kDarkest = 0.25, kLightest = 0.45;
constexpr double kAround = 1.5;

}  // namespace

std::optional<cv::Mat> WithoutMoire(const cv::Mat& bgr, const cv::Rect& region, double screenPixel) {
    const double reach = kColourReach * screenPixel;
    const int margin = static_cast<int>(std::ceil(reach));
    const cv::Rect area = cv::Rect(region.x - margin, region.y - margin, region.width + 2 * margin, region.height + 2 * margin) &
                          cv::Rect(0, 0, bgr.cols, bgr.rows);
    if (area.width < 32 || area.height < 32 || !(screenPixel > 0)) {
        return std::nullopt;
    }
    cv::Mat part;
    bgr(area).convertTo(part, CV_32FC3);
    if (kStripeBlur * screenPixel > 0.5) {
        cv::GaussianBlur(part, part, cv::Size(0, 0), kStripeBlur * screenPixel);
    }
    std::vector<cv::Mat> channels;
    cv::split(part, channels);
    const cv::Mat brightness = (channels[0] + channels[1] + channels[2]) * (1.0 / 3.0);
    // Only light pixels take the smoothed colour, and only their colour is smoothed: the beat
    // shows most on white, while dark ink keeps its own colour, so the warning's dark red
    // letters stay red and no light colour runs into them.
    cv::Mat small;
    cv::resize(brightness, small, cv::Size(std::max(1, area.width / 8), std::max(1, area.height / 8)), 0, 0, cv::INTER_AREA);
    std::vector<float> levels(small.begin<float>(), small.end<float>());
    std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(levels.size() * 95 / 100), levels.end());
    const double white = std::max(32.0f, levels[levels.size() * 95 / 100]);
    cv::Mat around;
    cv::GaussianBlur(brightness, around, cv::Size(0, 0), kAround * std::max(1.0, screenPixel));
    cv::Mat light = (around - kDarkest * white) * (1.0 / ((kLightest - kDarkest) * white));
    light = cv::min(cv::max(light, 0.0), 1.0);
    const double coarse = std::min(1.0, kCoarseReach / reach);
    const cv::Size coarseSize(std::max(1, static_cast<int>(std::lround(area.width * coarse))),
                              std::max(1, static_cast<int>(std::lround(area.height * coarse))));
    auto smooth = [&](const cv::Mat& values) {
        cv::Mat reduced, back;
        cv::resize(values, reduced, coarseSize, 0, 0, cv::INTER_AREA);
        cv::GaussianBlur(reduced, reduced, cv::Size(0, 0), reach * coarse);
        cv::resize(reduced, back, area.size(), 0, 0, cv::INTER_LINEAR);
        return back;
    };
    const cv::Mat lightShare = smooth(light) + 1e-3;
    for (cv::Mat& channel : channels) {
        const cv::Mat colour = channel - brightness;
        const cv::Mat lightColour = smooth(colour.mul(light)) / lightShare;
        channel = brightness + lightColour.mul(light) + colour.mul(1.0 - light);
    }
    cv::Mat smoothed;
    cv::merge(channels, smoothed);
    cv::Mat result = bgr.clone();
    smoothed.convertTo(result(area), CV_8UC3);
    return result;
}

}  // namespace reader

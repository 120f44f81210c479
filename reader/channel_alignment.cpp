#include "reader/channel_alignment.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace reader {
namespace {

// The region is measured at most this many samples a side: enough edges for a shift to a
// fraction of a pixel, and cheap enough for every screen that does not read at once.
constexpr int kMostSamples = 384;
// Shifts below this leave strokes where they are; beyond the other, it was not a lens.
constexpr double kLeastShift = 0.5, kMostShift = 6.0;

// Where `channel` best matches `green` within `reach` samples either way, to a fraction of a
// sample: the best whole shift, refined by a parabola through its neighbours' agreement. A best
// match at the edge of the reach is no measure: twice the reach is given, more than any lens.
cv::Point2d BestShift(const cv::Mat& green, const cv::Mat& channel, int reach) {
    const cv::Rect middle(reach, reach, green.cols - 2 * reach, green.rows - 2 * reach);
    cv::Mat agreement;
    cv::matchTemplate(channel, green(middle), agreement, cv::TM_CCOEFF_NORMED);
    cv::Point best;
    cv::minMaxLoc(agreement, nullptr, nullptr, nullptr, &best);
    if (best.x == 0 || best.y == 0 || best.x == agreement.cols - 1 || best.y == agreement.rows - 1) {
        return {2.0 * reach, 2.0 * reach};
    }
    auto refine = [&](int at, auto value) {
        const double before = value(at - 1), here = value(at), after = value(at + 1);
        const double curve = before - 2 * here + after;
        return curve < 0 ? at + 0.5 * (before - after) / curve : static_cast<double>(at);
    };
    const double x = refine(best.x, [&](int i) { return static_cast<double>(agreement.at<float>(best.y, i)); });
    const double y = refine(best.y, [&](int i) { return static_cast<double>(agreement.at<float>(i, best.x)); });
    return {x - reach, y - reach};
}

}  // namespace

ChannelShifts MeasureChannelShifts(const cv::Mat& bgr, const cv::Rect& region) {
    const cv::Rect inside = region & cv::Rect(0, 0, bgr.cols, bgr.rows);
    if (inside.width < 32 || inside.height < 32) {
        return {};
    }
    const double scale = std::min(1.0, static_cast<double>(kMostSamples) / std::max(inside.width, inside.height));
    cv::Mat part;
    if (scale < 1.0) {
        cv::resize(bgr(inside), part, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        part = bgr(inside);
    }
    std::vector<cv::Mat> channels;
    cv::split(part, channels);
    // Each channel's edges, by strength alone: where the patterns' colours meet, one channel
    // rises as another falls (red to green), and only the edges' places are shared.
    for (cv::Mat& channel : channels) {
        cv::Mat dx, dy;
        cv::Sobel(channel, dx, CV_32F, 1, 0);
        cv::Sobel(channel, dy, CV_32F, 0, 1);
        cv::magnitude(dx, dy, channel);
    }
    // Only shifts a lens can make are looked at: the patterns repeat (the bars, the ticks), and
    // further off a channel can match another place of itself.
    const int reach = std::max(1, static_cast<int>(std::ceil(kMostShift * scale)));
    if (part.cols < 2 * reach + 8 || part.rows < 2 * reach + 8) {
        return {};  // a sliver: too little of it to match
    }
    return {BestShift(channels[1], channels[2], reach) / scale, BestShift(channels[1], channels[0], reach) / scale};
}

std::optional<cv::Mat> AlignChannels(const cv::Mat& bgr, const cv::Rect& region) {
    const ChannelShifts shifts = MeasureChannelShifts(bgr, region);
    auto length = [](const cv::Point2d& p) { return std::hypot(p.x, p.y); };
    const double most = std::max(length(shifts.red), length(shifts.blue));
    if (most < kLeastShift || most > kMostShift) {
        return std::nullopt;
    }
    // Only the region and a margin as wide as the largest shift are moved: a screen is sampled
    // within its corners, and the rest of the picture may be large.
    const int margin = static_cast<int>(std::ceil(kMostShift)) + 2;
    const cv::Rect area = cv::Rect(region.x - margin, region.y - margin, region.width + 2 * margin, region.height + 2 * margin) &
                          cv::Rect(0, 0, bgr.cols, bgr.rows);
    cv::Mat aligned = bgr.clone();
    if (area.empty()) {
        return aligned;
    }
    std::vector<cv::Mat> channels;
    cv::split(bgr(area), channels);
    auto moveBack = [&](cv::Mat& channel, const cv::Point2d& shift) {
        const cv::Matx23d back(1, 0, -shift.x, 0, 1, -shift.y);
        cv::warpAffine(channel, channel, back, channel.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    };
    moveBack(channels[2], shifts.red);
    moveBack(channels[0], shifts.blue);
    cv::Mat moved;
    cv::merge(channels, moved);
    moved.copyTo(aligned(area));
    return aligned;
}

}  // namespace reader

#include "reader/veil.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace reader {
namespace {

// The veil is estimated on a picture about this wide: it is smooth, and the estimate's large
// windows stay cheap.
constexpr int kEstimateWidth = 240;

// A veil this many levels above the picture's darkest surfaces elsewhere is worth taking away;
// a room lit a little unevenly is not.
constexpr double kVeilLevels = 40.0;

}  // namespace

std::optional<cv::Mat> WithoutVeil(const cv::Mat& bgr) {
    if (bgr.empty() || bgr.type() != CV_8UC3) {
        return std::nullopt;
    }
    const double scale = std::min(1.0, static_cast<double>(kEstimateWidth) / bgr.cols);
    cv::Mat small;
    if (cvRound(bgr.rows * scale) >= 1) {
        cv::resize(bgr, small, cv::Size(), scale, scale, cv::INTER_AREA);
    } else {
        // A long thin strip keeps a row.
        cv::resize(bgr, small, cv::Size(std::max(1, cvRound(bgr.cols * scale)), 1), 0, 0, cv::INTER_AREA);
    }
    // Added light raises every channel alike, so the dimmest channel holds it with the least
    // of the surfaces' own colour.
    std::vector<cv::Mat> channels;
    cv::split(small, channels);
    const cv::Mat dimmest = cv::min(cv::min(channels[0], channels[1]), channels[2]);
    // Every screen has a dark bezel or room beside it within about a third of the picture's
    // width: the darkest level within such a window is what the veil alone lays there. The
    // windows' blocks are then smoothed, as the veil itself is.
    const int reach = std::max(3, small.cols / 3) | 1;
    cv::Mat floor;
    cv::erode(dimmest, floor, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(reach, reach)));
    cv::GaussianBlur(floor, floor, cv::Size(reach, reach), 0);
    double lowest = 0, highest = 0;
    cv::minMaxLoc(floor, &lowest, &highest);
    if (highest - lowest < kVeilLevels) {
        return std::nullopt;
    }
    // Only what stands above the darkest floor is taken away: the room's own level stays, so a
    // screen keeps the colours it shows beside the veil.
    cv::Mat veil;
    cv::subtract(floor, cv::Scalar(lowest), veil);
    cv::resize(veil, veil, bgr.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat veil3;
    cv::cvtColor(veil, veil3, cv::COLOR_GRAY2BGR);
    cv::Mat clear;
    cv::subtract(bgr, veil3, clear);
    return clear;
}

}  // namespace reader

#include "reader/screen_veil.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace reader {
namespace {

// Places measured on each side of the bezel.
constexpr int kPlacesPerSide = 24;

// The bezel is looked for this far out from the screen's edge, as shares of the screen's size:
// clear of the edge's blur, and within the narrowest frames of the bezels in use.
constexpr double kNearest = 0.004, kFarthest = 0.03;

// A veil that varies round the bezel by fewer levels than this is a room's uneven light, which
// the readers take in their stride.
constexpr double kVeilLevels = 24.0;

// The veil's surface: a polynomial of the third degree in the picture's two coordinates.
constexpr int kTerms = 10;

// The dimmest channel at a picture pixel, or -1 outside the picture: added light raises every
// channel alike, and the dimmest holds the least of the bezel's own colour.
int DimmestAt(const cv::Mat& bgr, cv::Point2f at) {
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    if (x < 0 || y < 0 || x >= bgr.cols || y >= bgr.rows) {
        return -1;
    }
    const cv::Vec3b p = bgr.at<cv::Vec3b>(y, x);
    return std::min({p[0], p[1], p[2]});
}

}  // namespace

std::optional<cv::Mat> WithoutVeilOverScreen(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners) {
    if (bgr.empty() || bgr.type() != CV_8UC3) {
        return std::nullopt;
    }
    const cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    const std::vector<cv::Point2f> outline(corners.begin(), corners.end());
    const double size = std::sqrt(std::abs(cv::contourArea(outline)));
    if (size < 16) {
        return std::nullopt;
    }
    // The bezel's level round the screen: along each side, the darkest place on a short path
    // outwards, which is the bezel however wide it is and whatever lies beyond it.
    std::vector<cv::Point2f> places;
    std::vector<double> levels;
    const int steps = std::max(2, static_cast<int>(std::ceil((kFarthest - kNearest) * size)));
    for (std::size_t k = 0; k < 4; ++k) {
        const cv::Point2f a = corners[k], b = corners[(k + 1) % 4];
        const cv::Point2f along = b - a;
        const float length = static_cast<float>(cv::norm(along));
        if (length < 8) {
            return std::nullopt;
        }
        cv::Point2f normal(-along.y / length, along.x / length);
        if (normal.dot((a + b) * 0.5f - centre) < 0) {
            normal = -normal;
        }
        for (int i = 0; i < kPlacesPerSide; ++i) {
            const cv::Point2f base = a + along * ((static_cast<float>(i) + 0.5f) / kPlacesPerSide);
            int darkest = -1;
            for (int s = 0; s <= steps; ++s) {
                const double out = size * (kNearest + (kFarthest - kNearest) * s / steps);
                const int level = DimmestAt(bgr, base + normal * static_cast<float>(out));
                if (level >= 0 && (darkest < 0 || level < darkest)) {
                    darkest = level;
                }
            }
            if (darkest >= 0) {
                places.push_back(base);
                levels.push_back(darkest);
            }
        }
    }
    if (places.size() < 2 * kPlacesPerSide) {
        return std::nullopt;
    }
    const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
    if (*highest - *lowest < kVeilLevels) {
        return std::nullopt;
    }
    // A smooth veil over the screen: the surface that best fits the bezel's levels, in
    // coordinates of the screen's own size so the fit stays well conditioned.
    auto terms = [&](cv::Point2f p, double* row) {
        const double x = (p.x - centre.x) / size, y = (p.y - centre.y) / size;
        row[0] = 1;
        row[1] = x;
        row[2] = y;
        row[3] = x * x;
        row[4] = x * y;
        row[5] = y * y;
        row[6] = x * x * x;
        row[7] = x * x * y;
        row[8] = x * y * y;
        row[9] = y * y * y;
    };
    cv::Mat a(static_cast<int>(places.size()), kTerms, CV_64F), b(static_cast<int>(places.size()), 1, CV_64F);
    for (std::size_t i = 0; i < places.size(); ++i) {
        terms(places[i], a.ptr<double>(static_cast<int>(i)));
        b.at<double>(static_cast<int>(i)) = levels[i] - *lowest;
    }
    cv::Mat fit;
    if (!cv::solve(a, b, fit, cv::DECOMP_SVD)) {
        return std::nullopt;
    }
    // The part of the picture the screen covers, with a margin for its edge's blur; the veil is
    // worked out on a coarse grid over it and spread between, being smooth.
    const cv::Rect bounds = cv::boundingRect(outline);
    const int margin = static_cast<int>(std::ceil(kNearest * size)) + 2;
    const cv::Rect area = cv::Rect(bounds.x - margin, bounds.y - margin, bounds.width + 2 * margin, bounds.height + 2 * margin) &
                          cv::Rect(0, 0, bgr.cols, bgr.rows);
    if (area.empty()) {
        return std::nullopt;
    }
    constexpr int kGrid = 8;
    cv::Mat coarse(area.height / kGrid + 2, area.width / kGrid + 2, CV_32F);
    double row[kTerms];
    for (int gy = 0; gy < coarse.rows; ++gy) {
        for (int gx = 0; gx < coarse.cols; ++gx) {
            terms(cv::Point2f(static_cast<float>(area.x + gx * kGrid), static_cast<float>(area.y + gy * kGrid)), row);
            double veil = 0;
            for (int t = 0; t < kTerms; ++t) {
                veil += row[t] * fit.at<double>(t);
            }
            coarse.at<float>(gy, gx) = static_cast<float>(std::clamp(veil, 0.0, 224.0));
        }
    }
    cv::Mat veil;
    cv::resize(coarse, veil, cv::Size(coarse.cols * kGrid, coarse.rows * kGrid), 0, 0, cv::INTER_LINEAR);
    veil = veil(cv::Rect(0, 0, area.width, area.height));
    // Each level lowered by the veil and stretched back to full white.
    cv::Mat stretch;
    cv::divide(255.0, 255.0 - veil, stretch);
    cv::Mat clear = bgr.clone();
    cv::Mat part;
    bgr(area).convertTo(part, CV_32FC3);
    cv::Mat veil3, stretch3;
    cv::merge(std::vector<cv::Mat>{veil, veil, veil}, veil3);
    cv::merge(std::vector<cv::Mat>{stretch, stretch, stretch}, stretch3);
    part = (part - veil3).mul(stretch3);
    part.convertTo(clear(area), CV_8UC3);
    return clear;
}

}  // namespace reader

#include "reader/screen_view.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace reader {
namespace {

// Common display shapes: a recovered ratio this close to one of them is taken as that one,
// since the recovery is only as good as the corners.
constexpr double kCommonAspects[] = {4.0 / 3.0, 16.0 / 9.0, 16.0 / 10.0, 5.0 / 4.0, 2.0 / 3.0, 9.0 / 16.0,
                                     3.0 / 4.0, 8.0 / 9.0, 32.0 / 9.0, 8.0 / 3.0};
constexpr double kSnap = 0.04;

double SnapAspect(double aspect) {
    double best = aspect, distance = kSnap;
    for (const double common : kCommonAspects) {
        const double d = std::abs(aspect / common - 1.0);
        if (d < distance) {
            best = common;
            distance = d;
        }
    }
    return best;
}

}  // namespace

double RecoverAspect(const std::array<cv::Point2f, 4>& corners, const cv::Point2f& centre) {
    // Corners as homogeneous vectors about the principal point: m1 top-left, m2 top-right,
    // m3 bottom-left, m4 bottom-right.
    auto vec = [&](const cv::Point2f& p) { return cv::Vec3d(p.x - centre.x, p.y - centre.y, 1.0); };
    const cv::Vec3d m1 = vec(corners[0]), m2 = vec(corners[1]), m3 = vec(corners[3]), m4 = vec(corners[2]);
    const double side = 0.5 * (cv::norm(corners[1] - corners[0]) + cv::norm(corners[2] - corners[3]));
    const double upright = 0.5 * (cv::norm(corners[3] - corners[0]) + cv::norm(corners[2] - corners[1]));
    const double plain = upright > 0 ? side / upright : 1.0;
    const double k2 = m1.cross(m4).dot(m3) / m2.cross(m4).dot(m3);
    const double k3 = m1.cross(m4).dot(m2) / m3.cross(m4).dot(m2);
    const cv::Vec3d n2 = k2 * m2 - m1, n3 = k3 * m3 - m1;
    if (!std::isfinite(k2) || !std::isfinite(k3)) {
        return plain;
    }
    const double denominator = n2[2] * n3[2];
    const double f2 = -(n2[0] * n3[0] + n2[1] * n3[1]) / denominator;
    // Head-on views leave the focal length undetermined (the sides stay parallel): the side
    // lengths then tell the proportions directly.
    if (std::abs(n2[2]) < 1e-3 || std::abs(n3[2]) < 1e-3 || !std::isfinite(f2) || f2 <= 0) {
        return plain;
    }
    const double a = (n2[0] * n2[0] + n2[1] * n2[1]) / f2 + n2[2] * n2[2];
    const double b = (n3[0] * n3[0] + n3[1] * n3[1]) / f2 + n3[2] * n3[2];
    const double aspect = std::sqrt(a / b);
    // A focal length far outside what cameras have means the corners were not precise enough.
    const double diagonal = 2.0 * std::hypot(centre.x, centre.y);
    const double focal = std::sqrt(f2);
    if (!std::isfinite(aspect) || focal < 0.2 * diagonal || focal > 20.0 * diagonal) {
        return plain;
    }
    return aspect;
}

ScreenView::ScreenView(const cv::Mat& picture, const std::array<cv::Point2f, 4>& corners, int height)
    : picture_(&picture) {
    const cv::Point2f centre(static_cast<float>(picture.cols) / 2.0f, static_cast<float>(picture.rows) / 2.0f);
    const double aspect = SnapAspect(RecoverAspect(corners, centre));
    height_ = height;
    width_ = std::max(1, static_cast<int>(std::lround(height * aspect)));
    // Screen pixel (x, y) covers [x, x+1) x [y, y+1): its corners map onto the quad's corners.
    const cv::Point2f screen[4] = {{0, 0},
                                   {static_cast<float>(width_), 0},
                                   {static_cast<float>(width_), static_cast<float>(height_)},
                                   {0, static_cast<float>(height_)}};
    const cv::Point2f seen[4] = {corners[0], corners[1], corners[2], corners[3]};
    screenToPicture_ = cv::Matx33d(cv::getPerspectiveTransform(screen, seen));
    const double perimeter = cv::norm(corners[1] - corners[0]) + cv::norm(corners[2] - corners[1]) +
                             cv::norm(corners[3] - corners[2]) + cv::norm(corners[0] - corners[3]);
    pictureScale_ = perimeter / (2.0 * (width_ + height_));
}

cv::Point2f ScreenView::ToPicture(const cv::Point2d& screen) const {
    const cv::Vec3d p = screenToPicture_ * cv::Vec3d(screen.x, screen.y, 1.0);
    return cv::Point2f(static_cast<float>(p[0] / p[2]), static_cast<float>(p[1] / p[2]));
}

cv::Mat ScreenView::Sample(const cv::Rect2d& area, const cv::Size& size) const {
    // Output pixel (u, v) has its centre at screen position area.x + (u + 0.5) * sx. The corners
    // are in picture coordinates whose integers are pixel centres, as warping expects.
    const double sx = area.width / size.width, sy = area.height / size.height;
    const cv::Matx33d outputToScreen(sx, 0, area.x + 0.5 * sx, 0, sy, area.y + 0.5 * sy, 0, 0, 1);
    const cv::Matx33d outputToPicture = screenToPicture_ * outputToScreen;
    cv::Mat sampled;
    cv::warpPerspective(*picture_, sampled, cv::Mat(outputToPicture), size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_REPLICATE);
    return sampled;
}

}  // namespace reader

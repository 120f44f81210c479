#include "reader/screen_view.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace reader {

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
    // Each pair of sides meets at a vanishing point, and two of them fix the focal length. A
    // screen turned about one axis only keeps one pair parallel, which leaves the focal length
    // open; an ordinary lens (about 53 degrees across the picture's longer side) then stands in
    // for it, since the side lengths alone would take the turn for narrower proportions.
    const double longer = 2.0 * std::max(centre.x, centre.y);
    const double denominator = n2[2] * n3[2];
    double f2 = -(n2[0] * n3[0] + n2[1] * n3[1]) / denominator;
    const double diagonal = 2.0 * std::hypot(centre.x, centre.y);
    // A focal length far outside what cameras have means the corners were not precise enough.
    if (std::abs(n2[2]) < 1e-3 || std::abs(n3[2]) < 1e-3 || !std::isfinite(f2) || f2 <= 0 ||
        std::sqrt(f2) < 0.2 * diagonal || std::sqrt(f2) > 20.0 * diagonal) {
        f2 = longer * longer;
    }
    const double a = (n2[0] * n2[0] + n2[1] * n2[1]) / f2 + n2[2] * n2[2];
    const double b = (n3[0] * n3[0] + n3[1] * n3[1]) / f2 + n3[2] * n3[2];
    const double aspect = std::sqrt(a / b);
    return std::isfinite(aspect) && aspect > 0 ? aspect : plain;
}

double SeenAspect(const cv::Mat& picture, const std::array<cv::Point2f, 4>& corners) {
    const cv::Point2f centre(static_cast<float>(picture.cols) / 2.0f, static_cast<float>(picture.rows) / 2.0f);
    return RecoverAspect(corners, centre);
}

ScreenView::ScreenView(const cv::Mat& picture, const std::array<cv::Point2f, 4>& corners, cv::Size size)
    : picture_(&picture) {
    width_ = std::max(1, size.width);
    height_ = std::max(1, size.height);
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

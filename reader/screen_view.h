// A screen seen through the camera: the mapping from the screen's own pixel grid to the
// picture, and sampling of any part of the screen as an upright, undistorted image.
#pragma once

#include <opencv2/core.hpp>

#include <array>

namespace reader {

class ScreenView {
public:
    // The screen whose corners (top-left, top-right, bottom-right, bottom-left) are given, in a
    // picture, laid out in a grid of `size` screen pixels.
    ScreenView(const cv::Mat& picture, const std::array<cv::Point2f, 4>& corners, cv::Size size);

    int width() const { return width_; }
    int height() const { return height_; }
    double aspect() const { return static_cast<double>(width_) / height_; }
    // How many picture pixels one screen pixel covers, on average.
    double pictureScale() const { return pictureScale_; }

    // The screen's rectangle `area` (in screen pixels) sampled into an image of `size` pixels.
    cv::Mat Sample(const cv::Rect2d& area, const cv::Size& size) const;
    // The picture position of a screen position.
    cv::Point2f ToPicture(const cv::Point2d& screen) const;

private:
    const cv::Mat* picture_;
    cv::Matx33d screenToPicture_;
    int width_ = 0;
    int height_ = 0;
    double pictureScale_ = 1.0;
};

// The width-to-height ratio of the rectangle whose perspective image has these corners, for a
// camera looking through `centre`. When the corners leave the camera's focal length open (a
// screen turned about one axis only, or seen head-on), an ordinary lens stands in for it.
double RecoverAspect(const std::array<cv::Point2f, 4>& corners, const cv::Point2f& centre);

// The proportions of a screen seen in a picture: recovered from the perspective (a pinhole
// camera with square pixels, looking through the picture's centre).
double SeenAspect(const cv::Mat& picture, const std::array<cv::Point2f, 4>& corners);

}  // namespace reader

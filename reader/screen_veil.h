// A lamp's veil over one screen: the bezel round a screen is the one surface beside it whose own
// darkness is known, so the light measured on it is the veil there, and the veil, being smooth,
// runs across the screen as it runs round the bezel.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <optional>

namespace reader {

// The BGR picture with the veil over the screen whose corners (top-left, top-right,
// bottom-right, bottom-left) are given taken away there: each level is lowered by the veil and
// stretched back to full white, since the veil's light both lifted the screen's darks and
// pushed its brights against white. Nothing when the bezel shows no veil worth taking away or
// too little of it lies in the picture to measure.
std::optional<cv::Mat> WithoutVeilOverScreen(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners);

}  // namespace reader

// A lamp reflected in the camera's view lays a bright, smooth veil over part of the picture:
// the room and the bezels under it become as light as a screen, and the search, which parts
// screens from their dark surroundings, finds one lit region where there were several screens.
// Taking away a smooth estimate of the added light gives the screens back their dark edges.
#pragma once

#include <opencv2/core.hpp>

#include <optional>

namespace reader {

// The BGR picture with its veil of added light taken away; nothing when the picture shows no
// such veil (its darkest surfaces are about equally dark everywhere).
std::optional<cv::Mat> WithoutVeil(const cv::Mat& bgr);

}  // namespace reader

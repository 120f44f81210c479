// Synthetic camera pictures of displays showing the tool's own frames: the displays stand in a
// room at an angle, the camera blurs, adds sensor noise and compresses. Deterministic: the same
// description and seed give the same picture.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace scene {

struct Display {
    cv::Mat content;                  // what the screen shows, BGR, one frame (or two blended)
    cv::Point2d centre{0.5, 0.5};     // where its centre appears, as fractions of the picture
    double apparentWidth = 600;       // its screen's width in picture pixels, seen head-on
    double yaw = 0, pitch = 0, roll = 0;  // degrees: turned left/right, tilted, rotated in the picture
};

struct Camera {
    cv::Size size{1280, 720};
    std::uint32_t seed = 1;
    double blurSigma = 0.0;   // lens blur, picture pixels
    double noiseSigma = 0.0;  // sensor noise, 8-bit levels
    int jpegQuality = 0;      // 0: no compression
    double exposure = 1.0;    // scales the screen's light
};

// The picture, BGR. Each display's screen corners (top-left, top-right, bottom-right,
// bottom-left) are stored in `corners` when it is given.
cv::Mat MakeScene(const std::vector<Display>& displays, const Camera& camera,
                  std::vector<std::vector<cv::Point2f>>* corners = nullptr);

// Where a display's screen corners (top-left, top-right, bottom-right, bottom-left) land in
// the camera's picture, without drawing it.
std::vector<cv::Point2f> ScreenCorners(const Display& display, const Camera& camera);

// Two consecutive frames seen in one exposure: `weight` of the first and the rest of the second.
cv::Mat Blend(const cv::Mat& first, const cv::Mat& second, double weight);

// A random but repeatable view of a display within the stated limits: perspective up to
// `maxTurn` degrees, rotation up to `maxRoll` degrees.
void RandomPose(cv::RNG& rng, double maxTurn, double maxRoll, Display* display);

}  // namespace scene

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
    cv::Scalar bezel{14, 15, 17};     // the frame's colour, BGR: black, grey, silver or white
};

struct Camera {
    cv::Size size{1280, 720};
    std::uint32_t seed = 1;
    double blurSigma = 0.0;   // lens blur, picture pixels
    double noiseSigma = 0.0;  // sensor noise, 8-bit levels
    int jpegQuality = 0;      // 0: no compression
    double exposure = 1.0;    // scales the screen's light
    // Faults of real cameras, each off at its default.
    bool moire = false;           // the screen's red, green and blue stripes resampled by the sensor
    double barrel = 0.0;          // lens distortion: positive bulges straight lines outwards
    double vignetting = 0.0;      // the share of light lost in the picture's corners
    double chromaticShift = 0.0;  // picture pixels the red channel lies right of green, blue left
    cv::Scalar whiteBalance{1.0, 1.0, 1.0};  // gains on blue, green and red
    double glare = 0.0;           // a reflected lamp over part of the picture: light added at its centre
    cv::Point2d glareAt{0.35, 0.4};  // its centre, as fractions of the picture
    double motionBlur = 0.0;      // picture pixels the camera moved sideways during the exposure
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

// A frame torn by scan-out: rows above `row` from the first frame, the rest from the second.
cv::Mat Tear(const cv::Mat& first, const cv::Mat& second, int row);

// A random but repeatable view of a display within the stated limits: perspective up to
// `maxTurn` degrees, rotation up to `maxRoll` degrees.
void RandomPose(cv::RNG& rng, double maxTurn, double maxRoll, Display* display);

}  // namespace scene

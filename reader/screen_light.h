// A camera changes a screen's colours in two smooth ways: its white balance scales each channel
// by its own figure (a warm setting: white turns cream, the dial's red warning text and the
// bars' colours drift), and its lens lets the light fall off towards the picture's corners
// (vignetting: the log's white ground greys towards a screen's far corner until its empty lines
// look half inked). The patterns are told by their colours and their text by its contrast with
// the ground, so a screen so changed can be refused though every digit is plain. Each pattern
// shows white (the log's and the bars' ground, the dial's text and lit tick), so the screen
// itself tells how its white was changed where it stands.
#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <optional>

namespace reader {

// How the light of a screen was changed: the level its white reaches at the picture's centre
// in each channel (BGR), and the share of that light kept at the picture's corners (1: no
// falloff). The falloff is taken as a lens gives it: a smooth bowl about the picture's centre,
// its loss growing with the square of the distance.
struct ScreenLight {
    cv::Vec3d white;
    double cornerKeep = 1.0;
};

// Measured over the screen whose corners are given; nothing when the screen shows too little
// white to measure it by.
std::optional<ScreenLight> MeasureScreenLight(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners);

// The picture with the screen's light levelled: each channel scaled so the screen's white is
// the same light grey in all three everywhere on it. Nothing when the light was not measured or
// was changed too little to matter (the channels' whites within a few percent of each other and
// no falloff across the screen worth mending).
std::optional<cv::Mat> LevelScreenLight(const cv::Mat& bgr, const std::array<cv::Point2f, 4>& corners);

}  // namespace reader

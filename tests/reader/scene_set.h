// Sets of synthetic pictures with known answers, made from captured runs: one or two displays
// in a room, a known number of frames apart, at random angles and with random camera faults
// within stated limits. The same seed gives the same set.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/reader/captured_runs.h"
#include "tests/reader/scene_maker.h"

namespace scene {

// What a display in a generated picture shows; `blended` when two frames lie over each other.
struct DisplayTruth {
    FrameTruth frame;
    bool blended = false;
    bool torn = false;  // the screen's top from this frame, its bottom from the next
};

struct GeneratedPicture {
    cv::Mat picture;
    std::vector<DisplayTruth> displays;  // in position order (left/top first)
    int frameApart = 0;                  // the second display's frame minus the first's
    std::string description;             // for failure messages
};

struct SetLimits {
    double maxTurn = 30, maxRoll = 10;
    double minDigitHeight = 14;          // picture pixels, for the pattern's smallest digits
    double maxBlur = 1.0, maxNoise = 4.0;
    int jpegQuality = 60;                // the lowest quality used; 0 never compresses
    double blendShare = 0.0;             // the share of pictures whose exposure spans two frames
    double tearShare = 0.0;              // the share of displays torn by scan-out at a random row
    double blendWeight = 0.0;            // the first frame's share in a blend; 0 draws it from 0.35-0.65
    // Camera faults applied to every picture (the camera's own fields; size and seed are the set's).
    Camera faults;
    cv::Size pictureSize;                // the camera's picture size; empty lets the set choose
};

// The frames a set draws from, per pattern: the first display shows frame f and the second
// f + apart, both in the captured list.
std::vector<int> FramesForSets();

// One picture: pattern 0 clock, 1 log, 2 bars.
GeneratedPicture MakePicture(const CapturedRun& run, int pattern, std::uint32_t seed, const SetLimits& limits);

}  // namespace scene

// Following the screens through a video: a camera moves little from one frame to the next, so
// each picture's screens are first looked for where they were in the one before, which costs a
// fraction of searching the whole picture. The tracked screens are read with every check a
// found one gets; whenever they do not all read, the whole picture is searched instead.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

#include "reader/read_displays.h"

namespace reader {

class ScreenTracker {
public:
    explicit ScreenTracker(const Options& options = {}) : options_(options) {}

    // Reads the next picture of the video this tracker follows.
    std::vector<DisplayReading> Read(const cv::Mat& picture);
    // Forgets the screens: the next picture is searched in full (another video begins).
    void Reset();

    // How many pictures were read where their screens had been, and how many searched in full.
    int tracked() const { return tracked_; }
    int searched() const { return searched_; }

private:
    Options options_;
    std::vector<DisplayReading> before_;  // the last picture's displays when all were read
    int sinceSearch_ = 0;
    int tracked_ = 0;
    int searched_ = 0;
};

}  // namespace reader

#include "reader/screen_tracker.h"

#include <algorithm>

namespace reader {
namespace {

// A tracked picture can only confirm the screens it was given: a display that comes into view
// is found by the whole-picture search, done at least this often.
constexpr int kSearchEvery = 16;

// How far a screen's edges are looked for from where they were, as a share of the picture's
// width (12 pixels at 1920): more than a hand-held camera moves between frames, and little
// enough that the search stays on the screen's own edge.
constexpr double kReachShare = 1.0 / 160.0;

}  // namespace

std::vector<DisplayReading> ScreenTracker::Read(const cv::Mat& picture) {
    if (!before_.empty() && sinceSearch_ < kSearchEvery) {
        const double reach = std::max(3.0, picture.cols * kReachShare);
        if (auto displays = ReadDisplaysNear(picture, before_, reach, options_)) {
            ++tracked_;
            ++sinceSearch_;
            before_ = *displays;
            return std::move(*displays);
        }
    }
    std::vector<DisplayReading> displays = ReadDisplays(picture, options_);
    ++searched_;
    sinceSearch_ = 0;
    before_.clear();
    // Only screens that were all read are followed: any doubt about a picture means the next
    // one is searched in full too.
    const bool allRead = !displays.empty() && std::all_of(displays.begin(), displays.end(), [](const DisplayReading& d) {
        return d.status == Status::Read;
    });
    if (allRead) {
        before_ = displays;
    }
    return displays;
}

void ScreenTracker::Reset() {
    before_.clear();
    sinceSearch_ = 0;
}

}  // namespace reader

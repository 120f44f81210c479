#include "reader/screen_sizes.h"

#include <algorithm>
#include <cmath>

namespace reader {
namespace {

// Display modes, the most used first: trying the likely ones first keeps the reading quick.
constexpr int kModes[][2] = {{1920, 1080}, {1024, 768}, {1280, 720}, {1280, 1024}, {800, 600},   {1366, 768},
                             {1600, 900},  {1440, 900}, {1680, 1050}, {1920, 1200}, {1280, 800}, {2560, 1440},
                             {3840, 2160}, {1600, 1200}, {1280, 960}, {1152, 864},  {1400, 1050}, {640, 480},
                             {1360, 768},  {2560, 1600}, {1024, 600}, {1280, 768},  {720, 576},  {720, 480},
                             {2560, 1080}, {3440, 1440}};
// The recovered proportions are only as good as the corners found: a small screen seen at an
// angle can be off by a tenth. Sizes that far off are still tried, after the closer ones.
constexpr double kAspectTolerance = 0.12;
// Proportions this much closer count as a better fit, ahead of how common a mode is.
constexpr double kAspectStep = 0.02;

}  // namespace

std::vector<cv::Size> CandidateSizes(double aspect) {
    struct Candidate {
        cv::Size size;
        int rank;
        int closeness;
    };
    std::vector<Candidate> candidates;
    auto consider = [&](cv::Size size, int rank) {
        const double off = std::abs(static_cast<double>(size.width) / size.height / aspect - 1.0);
        if (off > kAspectTolerance) {
            return;
        }
        for (const auto& c : candidates) {
            if (c.size == size) {
                return;
            }
        }
        candidates.push_back({size, rank, static_cast<int>(off / kAspectStep)});
    };
    const int modes = static_cast<int>(std::size(kModes));
    for (int i = 0; i < modes; ++i) {
        consider({kModes[i][0], kModes[i][1]}, i);
    }
    for (int i = 0; i < modes; ++i) {
        consider({kModes[i][0] / 2, kModes[i][1]}, modes + i);
        consider({kModes[i][0], kModes[i][1] / 2}, modes + i);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.closeness != b.closeness ? a.closeness < b.closeness : a.rank < b.rank;
    });
    std::vector<cv::Size> sizes;
    for (const auto& c : candidates) {
        sizes.push_back(c.size);
    }
    const cv::Size fallback(std::max(1, static_cast<int>(std::lround(768 * aspect))), 768);
    if (std::find(sizes.begin(), sizes.end(), fallback) == sizes.end()) {
        sizes.push_back(fallback);
    }
    return sizes;
}

std::vector<cv::Size> CommonSizes() {
    std::vector<cv::Size> sizes;
    for (const auto& mode : kModes) {
        sizes.emplace_back(mode[0], mode[1]);
    }
    return sizes;
}

}  // namespace reader

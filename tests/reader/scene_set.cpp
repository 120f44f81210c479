#include "tests/reader/scene_set.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace scene {
namespace {

// Per pattern, the frames a first display may show; frames up to three later are captured too.
// The clock at 10 has no rate yet and shows "Warning", at 40 shows both; the log at 170 and
// the bars at 255 show "Warning" after a stall.
const std::vector<int> kBases[3] = {{10, 40, 70, 75, 80, 85, 90},
                                    {130, 135, 140, 145, 150, 170},
                                    {215, 220, 225, 230, 235, 255, 260}};
constexpr int kMostApart = 3;

// The height of the smallest digits' text cell, in screen pixels, for a display of this size.
double CellHeight(int pattern, const cv::Size& size) {
    switch (pattern) {
        case 0:
            return std::min(size.width, size.height) / 2 / 5;
        case 1:
            return size.height / 30;
        default:
            return size.height / 16;
    }
}

}  // namespace

std::vector<int> FramesForSets() {
    std::vector<int> frames;
    for (const auto& bases : kBases) {
        for (const int base : bases) {
            for (int k = 0; k <= kMostApart + 1; ++k) {
                frames.push_back(base + k);
            }
        }
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

GeneratedPicture MakePicture(const CapturedRun& run, int pattern, std::uint32_t seed, const SetLimits& limits) {
    cv::RNG rng(seed);
    GeneratedPicture generated;
    const auto& bases = kBases[pattern];
    const int base = bases[static_cast<std::size_t>(rng.uniform(0, static_cast<int>(bases.size())))];
    // Spans always put a display on each half; clone pictures show one display a third of the time.
    const int count = run.layout == Layout::Clone && rng.uniform(0, 3) == 0 ? 1 : 2;
    const int apart = count == 2 ? rng.uniform(0, kMostApart + 1) : 0;
    generated.frameApart = apart;
    const bool stacked = run.layout == Layout::VerticalSpan;

    Camera camera = limits.faults;
    camera.seed = seed;
    camera.size = limits.pictureSize.area() > 0 ? limits.pictureSize : count == 1 ? cv::Size(1920, 1080) : cv::Size(2880, 2160);
    camera.blurSigma = rng.uniform(0.0, limits.maxBlur);
    camera.noiseSigma = rng.uniform(0.0, limits.maxNoise);
    camera.jpegQuality = limits.jpegQuality > 0 ? rng.uniform(limits.jpegQuality, 96) : 0;
    camera.exposure = rng.uniform(0.75, 1.0) * limits.faults.exposure;

    std::vector<Display> displays;
    double grow = 1.0;
    char text[200];
    std::snprintf(text, sizeof text, "%s %dx%d pattern %d seed %u frames %d+%d blur %.2f noise %.1f jpeg %d",
                  LayoutName(run.layout), run.displaySize.width, run.displaySize.height, pattern, seed, base, apart,
                  camera.blurSigma, camera.noiseSigma, camera.jpegQuality);
    generated.description = text;
    for (int d = 0; d < count; ++d) {
        const int frame = base + d * apart;
        Display display;
        DisplayTruth truth;
        truth.frame = TruthOf(frame);
        display.content = run.DisplayPicture(frame, run.layout == Layout::Clone ? 0 : d);
        if (rng.uniform(0.0, 1.0) < limits.blendShare) {
            display.content = Blend(display.content, run.DisplayPicture(frame + 1, run.layout == Layout::Clone ? 0 : d),
                                    limits.blendWeight > 0 ? limits.blendWeight : rng.uniform(0.35, 0.65));
            truth.blended = true;
            generated.description += " blended(" + std::to_string(d) + ")";
        } else if (limits.tearShare > 0 && rng.uniform(0.0, 1.0) < limits.tearShare) {
            const int row = rng.uniform(display.content.rows / 10, display.content.rows * 9 / 10);
            display.content = Tear(display.content, run.DisplayPicture(frame + 1, run.layout == Layout::Clone ? 0 : d), row);
            truth.torn = true;
            generated.description += " torn(" + std::to_string(d) + " at " + std::to_string(row) + ")";
        }
        const cv::Size size = display.content.size();
        // Digits are about 0.6 of their cell; pick their height, then the display's size from it.
        // The largest fit the display's share of the picture; where even the smallest do not, the
        // picture grows rather than the digits shrinking below the limit.
        const double room = count == 1 ? 0.75 : 0.38;
        const double limit =
            std::min(stacked ? room * camera.size.height * size.width / size.height : room * camera.size.width,
                     0.8 * camera.size.height * size.width / size.height);
        const double pixelsPerDigit = size.width / (0.6 * CellHeight(pattern, size));
        const double largest = std::max(limits.minDigitHeight, std::min(limits.minDigitHeight * 2.2, limit / pixelsPerDigit));
        const double digit = rng.uniform(limits.minDigitHeight, largest);
        display.apparentWidth = digit * pixelsPerDigit;
        grow = std::max(grow, display.apparentWidth / limit);
        const double jitter = rng.uniform(-0.02, 0.02);
        if (count == 1) {
            display.centre = {0.5 + jitter, 0.5 - jitter};
        } else if (stacked) {
            display.centre = {0.5 + jitter, d == 0 ? 0.27 : 0.73};
        } else {
            display.centre = {d == 0 ? 0.27 : 0.73, 0.5 + jitter};
        }
        RandomPose(rng, limits.maxTurn, limits.maxRoll, &display);
        displays.push_back(display);
        generated.displays.push_back(truth);
    }
    // A steep view shrinks the far side's digits and can swing the near corner out of the
    // picture. The display then comes closer until its smallest digits are as large as the limit
    // says, and the picture widens until every screen lies wholly inside, as a photographer
    // would step back.
    const cv::Size planned = camera.size;
    for (int attempt = 0; attempt < 8; ++attempt) {
        camera.size = cv::Size(static_cast<int>(std::ceil(planned.width * grow)),
                               static_cast<int>(std::ceil(planned.height * grow)));
        const cv::Rect2f inside(0.01f * camera.size.width, 0.01f * camera.size.height, 0.98f * camera.size.width,
                                0.98f * camera.size.height);
        bool settled = true;
        for (Display& display : displays) {
            const std::vector<cv::Point2f> corners = ScreenCorners(display, camera);
            // The screen's shortest upright edge over its height in its own pixels: the scale of
            // its farthest digits.
            const double upright = std::min(cv::norm(corners[3] - corners[0]), cv::norm(corners[2] - corners[1]));
            const double digit = 0.6 * CellHeight(pattern, display.content.size()) * upright / display.content.rows;
            if (digit < limits.minDigitHeight) {
                display.apparentWidth *= 1.02 * limits.minDigitHeight / digit;
                settled = false;
            }
            for (const auto& corner : corners) {
                if (!inside.contains(corner)) {
                    grow *= 1.15;
                    settled = false;
                    break;
                }
            }
        }
        if (settled) {
            break;
        }
    }
    generated.picture = MakeScene(displays, camera);
    return generated;
}

}  // namespace scene

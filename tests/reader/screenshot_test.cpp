// Pictures that are the screen itself, with no room or bezel around it: a screenshot, the
// tool's captured frame, a capture card's frame. One screen, or the span layouts' two side by
// side or stacked, each read in its own pixel grid; one screen also when stretched to other
// proportions.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <string>

#include "reader/read_displays.h"
#include "tests/reader/captured_runs.h"

namespace {

using reader::Status;
using scene::Layout;

// The frames looked at, per pattern: the clock with "Warning" and a rate, and without; the log
// with and without "Warning"; the bars likewise.
constexpr int kFrames[] = {40, 80, 149, 171, 225, 255};

cv::Mat Jpeg(const cv::Mat& picture, int quality) {
    std::vector<uchar> bytes;
    cv::imencode(".jpg", picture, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    return cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// `ownSize`: the picture keeps the screen's proportions, so the size it is read at must be the
// screen's. Stretched, the log and the bars read in the picture's own grid (their rows and
// fonts follow the screen's height and width) and the dial in its screen's.
void ExpectScreens(const scene::CapturedRun& run, int frame, const cv::Mat& picture, bool ownSize = true) {
    const auto read = reader::ReadDisplays(picture);
    const std::size_t expected = run.layout == Layout::Clone ? 1 : 2;
    ASSERT_EQ(read.size(), expected);
    const scene::FrameTruth truth = scene::TruthOf(frame);
    for (const auto& d : read) {
        SCOPED_TRACE(d.position + " " + d.reason);
        ASSERT_EQ(d.status, Status::Read);
        EXPECT_EQ(d.counter, truth.counter);
        EXPECT_EQ(d.timeMs, truth.timeMs);
        EXPECT_EQ(d.fpsTenths.value_or(0), truth.fpsTenths);
        EXPECT_EQ(d.warning, truth.warning);
        if (ownSize) {
            EXPECT_EQ(d.screenSize, run.displaySize);
        }
    }
    if (expected == 2) {
        EXPECT_EQ(read[0].position, run.layout == Layout::HorizontalSpan ? "left" : "top");
    }
}

TEST(Screenshots, EveryPatternAndLayoutReads) {
    struct SizeCase {
        Layout layout;
        cv::Size display;
    };
    for (const SizeCase& c : {SizeCase{Layout::Clone, {1024, 768}}, SizeCase{Layout::HorizontalSpan, {1024, 768}},
                              SizeCase{Layout::VerticalSpan, {1024, 768}}, SizeCase{Layout::Clone, {1920, 1080}}}) {
        const scene::CapturedRun run = scene::CaptureRun(c.layout, {std::begin(kFrames), std::end(kFrames)}, c.display);
        ASSERT_TRUE(run.error.empty()) << run.error;
        for (const int frame : kFrames) {
            SCOPED_TRACE(std::string(scene::LayoutName(c.layout)) + " " + std::to_string(c.display.width) + "x" +
                         std::to_string(c.display.height) + " frame " + std::to_string(frame));
            const cv::Mat& captured = run.frames.at(frame);
            ExpectScreens(run, frame, captured);
            // Saved as a JPEG, as screenshots and capture cards often are.
            ExpectScreens(run, frame, Jpeg(captured, 80));
            if (c.display == cv::Size(1920, 1080)) {
                // Stretched to a 4:3 photo's size, as a capture or a resized screenshot can be.
                cv::Mat stretched;
                cv::resize(captured, stretched, cv::Size(4000, 3000), 0, 0, cv::INTER_LINEAR);
                SCOPED_TRACE("stretched to 4000x3000");
                ExpectScreens(run, frame, Jpeg(stretched, 85), false);
            }
        }
    }
}

}  // namespace

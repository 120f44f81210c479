// ReadDisplays on synthetic camera pictures of the tool's own frames: exact readings and lags
// in every layout and pattern, and refusals where a picture cannot be read with confidence.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

#include "reader/read_displays.h"
#include "tests/reader/scene_set.h"

namespace {

using reader::Status;
using scene::Layout;

// One captured run per layout, shared by every test of the suite.
class ReaderPictures : public testing::Test {
protected:
    static const scene::CapturedRun& Run(Layout layout) {
        auto& run = runs_[layout];
        if (!run) {
            run = std::make_unique<scene::CapturedRun>(scene::CaptureRun(layout, scene::FramesForSets()));
        }
        return *run;
    }
    static void TearDownTestSuite() { runs_.clear(); }

private:
    static inline std::map<Layout, std::unique_ptr<scene::CapturedRun>> runs_;
};

void ExpectReads(const scene::GeneratedPicture& generated, const std::vector<reader::DisplayReading>& read) {
    SCOPED_TRACE(generated.description);
    ASSERT_EQ(read.size(), generated.displays.size());
    for (std::size_t d = 0; d < read.size(); ++d) {
        const auto& truth = generated.displays[d].frame;
        SCOPED_TRACE("display " + std::to_string(d) + " " + read[d].reason);
        ASSERT_EQ(read[d].status, Status::Read);
        EXPECT_EQ(read[d].counter, truth.counter);
        EXPECT_EQ(read[d].timeMs, truth.timeMs);
        EXPECT_EQ(read[d].warning, truth.warning);
        if (truth.fpsTenths > 0) {
            EXPECT_EQ(read[d].fpsTenths, truth.fpsTenths);
        }
    }
}

struct ReadCase {
    Layout layout;
    int pattern;  // 0 clock, 1 log, 2 bars
    std::uint32_t seed;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << "layout " << static_cast<int>(c.layout) << " pattern " << c.pattern << " seed " << c.seed;
}

std::string CaseName(const testing::TestParamInfo<ReadCase>& info) {
    static const char* const layouts[] = {"Clone", "HorizontalSpan", "VerticalSpan"};
    static const char* const patterns[] = {"Clock", "Log", "Bars"};
    return std::string(layouts[static_cast<int>(info.param.layout)]) + patterns[info.param.pattern];
}

class ReadsExactly : public ReaderPictures, public testing::WithParamInterface<ReadCase> {};

// Within the limits (30 degrees of perspective, 10 of rotation, digits from 14 pixels, blur,
// noise and JPEG at quality 60): the numbers and the lag come out exact.
TEST_P(ReadsExactly, EveryDisplayAndTheLag) {
    const ReadCase c = GetParam();
    const scene::CapturedRun& run = Run(c.layout);
    ASSERT_TRUE(run.error.empty()) << run.error;
    const scene::GeneratedPicture generated = scene::MakePicture(run, c.pattern, c.seed, scene::SetLimits{});
    const auto read = reader::ReadDisplays(generated.picture);
    ExpectReads(generated, read);
    if (generated.displays.size() == 2 && read.size() == 2 && read[0].counter && read[1].counter) {
        EXPECT_EQ(static_cast<int>(*read[1].counter) - static_cast<int>(*read[0].counter), generated.frameApart);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ReadsExactly,
                         testing::Values(ReadCase{Layout::Clone, 0, 11}, ReadCase{Layout::Clone, 1, 12},
                                         ReadCase{Layout::Clone, 2, 13}, ReadCase{Layout::HorizontalSpan, 0, 21},
                                         ReadCase{Layout::HorizontalSpan, 1, 22}, ReadCase{Layout::HorizontalSpan, 2, 23},
                                         ReadCase{Layout::VerticalSpan, 0, 31}, ReadCase{Layout::VerticalSpan, 1, 32},
                                         ReadCase{Layout::VerticalSpan, 2, 33}),
                         CaseName);

// A plain view of one display: frame `frame` of the clone run, head-on, sharp.
scene::Display Plain(const scene::CapturedRun& run, int frame, double width = 700) {
    scene::Display display;
    display.content = run.DisplayPicture(frame, 0);
    display.apparentWidth = width;
    return display;
}

TEST_F(ReaderPictures, RefusesWhatItCannotReadWithConfidence) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    struct Hard {
        const char* what;
        int frame;
        std::function<void(scene::Display&, scene::Camera&)> spoil;
        Status expected;
    };
    const Hard cases[] = {
        {"out of focus", 80, [](scene::Display&, scene::Camera& c) { c.blurSigma = 5.0; }, Status::Unreadable},
        {"too small", 140, [](scene::Display& d, scene::Camera&) { d.apparentWidth = 200; }, Status::Unreadable},
        {"cut off", 225, [](scene::Display& d, scene::Camera&) { d.centre = {0.95, 0.5}; }, Status::Unreadable},
        {"clock over two frames", 80,
         [&](scene::Display& d, scene::Camera&) { d.content = scene::Blend(d.content, run.DisplayPicture(81, 0), 0.5); },
         Status::Blended},
        {"log over two frames", 140,
         [&](scene::Display& d, scene::Camera&) { d.content = scene::Blend(d.content, run.DisplayPicture(141, 0), 0.45); },
         Status::Blended},
        {"bars over two frames", 225,
         [&](scene::Display& d, scene::Camera&) { d.content = scene::Blend(d.content, run.DisplayPicture(226, 0), 0.55); },
         Status::Blended},
    };
    for (const Hard& hard : cases) {
        SCOPED_TRACE(hard.what);
        scene::Display display = Plain(run, hard.frame);
        scene::Camera camera;
        hard.spoil(display, camera);
        const auto read = reader::ReadDisplays(scene::MakeScene({display}, camera));
        // Refused as a display with a reason, or not taken for a display at all; never a number.
        for (const auto& d : read) {
            EXPECT_EQ(d.status, hard.expected) << d.reason;
            EXPECT_FALSE(d.counter.has_value());
            EXPECT_FALSE(d.reason.empty());
        }
        if (hard.expected == Status::Blended) {
            ASSERT_EQ(read.size(), 1u);
        }
    }
}

// The log shows which two frames lie over each other: the last whole line and the half line.
TEST_F(ReaderPictures, BlendedLogNamesTheTwoFrames) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    scene::Display display = Plain(run, 145);
    display.content = scene::Blend(display.content, run.DisplayPicture(146, 0), 0.5);
    const auto read = reader::ReadDisplays(scene::MakeScene({display}, scene::Camera{}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].status, Status::Blended);
    EXPECT_EQ(read[0].blendedFirst, 145u);
}

TEST(ReaderEdges, EmptyAndBlankPicturesHoldNoDisplay) {
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat()).empty());
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat(480, 640, CV_8UC3, cv::Scalar(0, 0, 0))).empty());
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat(480, 640, CV_8UC3, cv::Scalar(255, 255, 255))).empty());
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat(1, 1, CV_8UC3)).empty());
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat(480, 640, CV_8UC1, cv::Scalar(128))).empty());
}

}  // namespace

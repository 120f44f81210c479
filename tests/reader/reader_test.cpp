// ReadDisplays on synthetic camera pictures of the tool's own frames: exact readings and lags
// in every layout and pattern, and refusals where a picture cannot be read with confidence.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <ostream>

#include "reader/read_displays.h"
#include "reader/screen_light.h"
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

// A 1080p camera slightly out of focus, saving JPEG at quality 75.
scene::Camera SoftCamera(double blurSigma) {
    scene::Camera camera;
    camera.size = {1920, 1080};
    camera.blurSigma = blurSigma;
    camera.jpegQuality = 75;
    return camera;
}

// The bars' second row is "Warning" in dark red or the screen's size in black, over the bars:
// a soft picture mixes the red letters with the bars' colours, so the row is told by its shape.
TEST_F(ReaderPictures, BarsTellWarningFromTheSize) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    for (const int frame : {263, 225}) {
        for (const double yaw : {0.0, 20.0, -25.0}) {
            SCOPED_TRACE("frame " + std::to_string(frame) + " turned " + std::to_string(yaw));
            scene::Display display = Plain(run, frame);
            display.yaw = yaw;
            display.roll = -6;
            const auto read = reader::ReadDisplays(scene::MakeScene({display}, SoftCamera(0.9)));
            ASSERT_EQ(read.size(), 1u);
            ASSERT_EQ(read[0].status, Status::Read) << read[0].reason;
            EXPECT_EQ(read[0].warning, scene::TruthOf(frame).warning);
        }
    }
}

// Two frames exposed together are named where the picture shows which: the log by its last
// whole line, the dial by its two lit ticks and the counter's cells holding both counts (79 and
// 80 change two digits), the bars by the band's half-lit ends and the counter likewise.
TEST_F(ReaderPictures, BlendedPicturesNameTheTwoFrames) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    struct Pair {
        int first;
        double share;  // of the first frame's light
    };
    for (const Pair pair : {Pair{145, 0.5}, Pair{75, 0.4}, Pair{79, 0.6}, Pair{225, 0.55}, Pair{228, 0.4}}) {
        SCOPED_TRACE("frames " + std::to_string(pair.first) + " and the next");
        scene::Display display = Plain(run, pair.first);
        display.content = scene::Blend(display.content, run.DisplayPicture(pair.first + 1, 0), pair.share);
        display.yaw = 15;
        const auto read = reader::ReadDisplays(scene::MakeScene({display}, scene::Camera{}));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].status, Status::Blended) << read[0].reason;
        EXPECT_EQ(read[0].blendedFirst, static_cast<unsigned>(pair.first));
        EXPECT_FALSE(read[0].counter.has_value());
    }
}

// A screen is found by its own light against its frame, whatever the frame's colour: black,
// grey, silver or white, with the room's wall around it, at an angle.
TEST_F(ReaderPictures, FindsScreensInAnyBezel) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    const struct {
        const char* name;
        cv::Scalar colour;
    } bezels[] = {{"black", {14, 15, 17}},    {"grey", {45, 45, 45}},        {"dark grey", {70, 72, 75}},
                  {"silver", {168, 172, 176}}, {"light silver", {200, 202, 205}}, {"white", {232, 235, 236}}};
    for (const auto& bezel : bezels) {
        for (const int frame : {80, 149, 225}) {
            SCOPED_TRACE(std::string(bezel.name) + " bezel, frame " + std::to_string(frame));
            scene::Display display = Plain(run, frame, 1000);
            display.bezel = bezel.colour;
            display.yaw = 18;
            display.roll = 4;
            const auto read = reader::ReadDisplays(scene::MakeScene({display}, SoftCamera(0.7)));
            // A white log in a white frame has no edge to find but its own text: it may go
            // unfound or unread, but never read wrong.
            const bool noEdge = std::string(bezel.name) == "white" && frame == 149;
            if (read.size() != 1) {
                EXPECT_TRUE(noEdge && read.empty()) << read.size() << " displays found";
                continue;
            }
            if (!noEdge || read[0].status == Status::Read) {
                EXPECT_EQ(read[0].status, Status::Read) << read[0].reason;
                EXPECT_EQ(read[0].counter, scene::TruthOf(frame).counter);
                EXPECT_EQ(read[0].timeMs, scene::TruthOf(frame).timeMs);
            } else {
                EXPECT_FALSE(read[0].counter.has_value());
            }
        }
    }
}

// Each pattern, with and without the warning, on one display turned 14 degrees whose centre
// appears at `centre`, filmed by `camera`: every one reads exactly.
void ExpectEveryPatternReads(const scene::CapturedRun& run, const scene::Camera& camera,
                             cv::Point2d centre = {0.5, 0.5}) {
    for (const int frame : {12, 80, 149, 171, 225, 256}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        scene::Display display = Plain(run, frame, 1000);
        display.yaw = 14;
        display.centre = centre;
        const auto read = reader::ReadDisplays(scene::MakeScene({display}, camera));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].status, Status::Read) << read[0].reason;
        EXPECT_EQ(read[0].counter, scene::TruthOf(frame).counter);
        EXPECT_EQ(read[0].timeMs, scene::TruthOf(frame).timeMs);
        EXPECT_EQ(read[0].warning, scene::TruthOf(frame).warning);
    }
}

// A lens that draws red and blue a pixel or two beside green (lateral chromatic aberration)
// puts every thin stroke in three places and fringes every edge with colour: each pattern,
// with and without the warning, still reads exactly.
TEST_F(ReaderPictures, ReadsThroughColourFringes) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    for (const double shift : {1.0, 2.0}) {
        SCOPED_TRACE("red and blue " + std::to_string(shift) + " px apart from green");
        scene::Camera camera = SoftCamera(0.6);
        camera.chromaticShift = shift;
        ExpectEveryPatternReads(run, camera);
    }
}

// A camera's warm white balance (blue at 0.75, red at 1.2 and clipped) turns the screen's white
// cream, the dial's blue ground towards grey and every colour of the bars; its lens's vignetting
// (half the light lost at the picture's corners) greys the screen's white towards its far side.
// Each pattern, with and without the warning, still reads exactly once the screen's light is
// measured from its own white and levelled.
TEST_F(ReaderPictures, ReadsThroughChangedLight) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    struct Light {
        const char* what;
        cv::Scalar whiteBalance;
        double vignetting;
        cv::Point2d centre;
    };
    for (const Light& light : {Light{"warm white balance", {0.75, 1.0, 1.2}, 0.0, {0.5, 0.5}},
                               Light{"vignetting", {1.0, 1.0, 1.0}, 0.5, {0.36, 0.4}}}) {
        SCOPED_TRACE(light.what);
        scene::Camera camera = SoftCamera(0.6);
        camera.whiteBalance = light.whiteBalance;
        camera.vignetting = light.vignetting;
        ExpectEveryPatternReads(run, camera, light.centre);
    }
}

// Where vignetting dims a log display's corner, its newest line there looked half written and
// the line above counted one less, and the reader named two frames (149 and 150) on a screen
// that showed frame 150 whole: levelled, both displays read exactly.
TEST_F(ReaderPictures, VignettingMakesNoBlend) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    scene::SetLimits limits;
    limits.faults.vignetting = 0.5;
    const scene::GeneratedPicture generated = scene::MakePicture(run, 1, 50110000, limits);
    ExpectReads(generated, reader::ReadDisplays(generated.picture));
}

// The screen's light is measured from its own white: blue's share of green's under a warm
// balance, and the share of light the lens keeps at the picture's corners, from a screen that
// covers only part of the falloff (the log's and the bars' white ground spans the screen; the
// dial's white text stands in its middle only, too little to trace a falloff by); a camera that
// changed nothing leaves nothing to level.
TEST_F(ReaderPictures, MeasuresTheScreensLight) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    struct Light {
        cv::Scalar whiteBalance;
        double vignetting;
        double blueShare, cornerKeep;
    };
    for (const Light& light : {Light{{0.75, 1.0, 1.2}, 0.0, 0.75, 1.0}, Light{{1.0, 1.0, 1.0}, 0.5, 1.0, 0.5},
                               Light{{1.0, 1.0, 1.0}, 0.0, 1.0, 1.0}}) {
        for (const int frame : {12, 149, 225}) {
            SCOPED_TRACE("frame " + std::to_string(frame) + ", vignetting " + std::to_string(light.vignetting) +
                         ", blue " + std::to_string(light.whiteBalance[0]));
            scene::Display display = Plain(run, frame, 800);
            display.centre = {0.62, 0.58};
            display.yaw = -12;
            scene::Camera camera = SoftCamera(0.6);
            camera.whiteBalance = light.whiteBalance;
            camera.vignetting = light.vignetting;
            std::vector<std::vector<cv::Point2f>> corners;
            const cv::Mat picture = scene::MakeScene({display}, camera, &corners);
            const std::array<cv::Point2f, 4> quad{corners[0][0], corners[0][1], corners[0][2], corners[0][3]};
            const auto measured = reader::MeasureScreenLight(picture, quad);
            ASSERT_TRUE(measured.has_value());
            EXPECT_NEAR(measured->white[0] / measured->white[1], light.blueShare, 0.04);
            if (frame != 12) {
                EXPECT_NEAR(measured->cornerKeep, light.cornerKeep, 0.08);
            }
            if (frame != 12 || light.vignetting == 0) {
                EXPECT_EQ(reader::LevelScreenLight(picture, quad).has_value(), light.vignetting > 0 || light.blueShare != 1.0);
            }
        }
    }
}

// A sensor whose pitch is close to the screen's subpixel stripes lays bands of red, green and
// blue across the screen: the log's white ground turns every colour in turn and its pattern is
// not told by its colours. The log, with and without the warning, at sizes where the beat is
// strong, still reads exactly, and so do logs of the generated set under moiré. Where the
// beat leaves the warning's red letters unclear, the log is refused, never read without them.
TEST_F(ReaderPictures, ReadsTheLogThroughMoire) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    struct MoireCase {
        int frame;
        double width;  // the screen's width in the picture, seen head-on
        bool reads;    // else only: not read without the warning it shows
    };
    for (const MoireCase c : {MoireCase{149, 1100, true}, MoireCase{149, 1480, true}, MoireCase{170, 1480, true},
                              MoireCase{170, 1100, false}}) {
        SCOPED_TRACE("frame " + std::to_string(c.frame) + ", the screen " + std::to_string(c.width) + " px wide");
        scene::Display display = Plain(run, c.frame, c.width);
        display.roll = 4;
        scene::Camera camera = SoftCamera(0.6);
        camera.size = {static_cast<int>(c.width * 1.4), static_cast<int>(c.width * 1.4 * 3 / 4)};
        camera.moire = true;
        const auto read = reader::ReadDisplays(scene::MakeScene({display}, camera));
        ASSERT_EQ(read.size(), 1u);
        if (!c.reads) {
            EXPECT_TRUE(read[0].status != Status::Read || read[0].warning);
            continue;
        }
        EXPECT_EQ(read[0].status, Status::Read) << read[0].reason;
        EXPECT_EQ(read[0].counter, scene::TruthOf(c.frame).counter);
        EXPECT_EQ(read[0].timeMs, scene::TruthOf(c.frame).timeMs);
        EXPECT_EQ(read[0].warning, scene::TruthOf(c.frame).warning);
    }
    // The second's bands are wider than the smoothing's reach: its pattern is told by no
    // colours, its text is read from the smoothed copy, and the warning's absence is shown by
    // that copy (the picture's own colours hold the bands' red).
    scene::SetLimits limits;
    limits.faults.moire = true;
    for (const std::uint32_t seed : {50110002u, 50110001u}) {
        const scene::GeneratedPicture generated = scene::MakePicture(run, 1, seed, limits);
        ExpectReads(generated, reader::ReadDisplays(generated.picture));
    }
}

// A lamp reflected over part of the picture (45% of white added at its centre) lights the wall
// and the bezels around the displays as brightly as the screens, and lifts the dial's black
// ticks, the log's and the bars' ink: every display is found and read exactly. The log picture
// is found once the smooth veil over the whole picture is taken away; in the others a screen
// under the lamp is found only by its bezel, a band darker than both of its sides, and reads
// only with the veil its bezel shows taken away.
TEST_F(ReaderPictures, FindsAndReadsScreensUnderAVeilOfGlare) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    scene::SetLimits limits;
    limits.faults.glare = 0.45;
    const struct {
        int pattern;
        std::uint32_t seed;
    } cases[] = {{1, 50110001}, {0, 50100000}, {2, 50120001}};
    for (const auto& c : cases) {
        const scene::GeneratedPicture generated = scene::MakePicture(run, c.pattern, c.seed, limits);
        ExpectReads(generated, reader::ReadDisplays(generated.picture));
    }
}

// The lamp lightens the newest line of a log under it until that line measures as empty: the
// line above it must not pass for the newest. Each display is read exactly or not at all.
TEST_F(ReaderPictures, UnderGlareANewestLogLineWashedOutIsNotPassedOver) {
    const scene::CapturedRun& run = Run(Layout::Clone);
    ASSERT_TRUE(run.error.empty()) << run.error;
    scene::SetLimits limits;
    limits.faults.glare = 0.45;
    const scene::GeneratedPicture generated = scene::MakePicture(run, 1, 50110000, limits);
    const auto read = reader::ReadDisplays(generated.picture);
    for (const reader::DisplayReading& display : read) {
        if (display.status != Status::Read) {
            continue;
        }
        // Whichever display it is, its numbers must be one of the two the picture shows.
        const bool shown = std::any_of(generated.displays.begin(), generated.displays.end(), [&](const auto& truth) {
            return display.counter == truth.frame.counter && display.timeMs == truth.frame.timeMs;
        });
        EXPECT_TRUE(shown) << display.position << " read " << *display.counter;
    }
}

// The patterns lay their text out in whole pixels of the screen they run on, so a screen is
// read in its own pixel grid: at 1920 x 1080 the log's rows are 36 pixels apart, not the 25 of
// a 768-line screen scaled up, and the bars' font is not the 1024 x 768 one. Each pattern at
// two other sizes, at an angle; the log's newest line at the bottom of a column, where a row
// spacing off by a fraction of a pixel has added up over 29 rows.
TEST(ReaderSizes, ReadsScreensOfOtherSizes) {
    const int frames[] = {80, 149, 179, 225, 255};
    struct SizeCase {
        Layout layout;
        cv::Size display;
    };
    for (const SizeCase& c : {SizeCase{Layout::Clone, {1920, 1080}}, SizeCase{Layout::HorizontalSpan, {800, 600}}}) {
        const scene::CapturedRun run = scene::CaptureRun(c.layout, {std::begin(frames), std::end(frames)}, c.display);
        ASSERT_TRUE(run.error.empty()) << run.error;
        for (const int frame : frames) {
            SCOPED_TRACE(std::to_string(c.display.width) + "x" + std::to_string(c.display.height) + " frame " +
                         std::to_string(frame));
            scene::Display display;
            display.content = run.DisplayPicture(frame, 0);
            // As large as the picture holds at this angle: the log's digits stay above 14 pixels.
            display.apparentWidth = std::min(1300.0, 850.0 * c.display.width / c.display.height);
            display.yaw = 20;
            display.roll = -6;
            const auto read = reader::ReadDisplays(scene::MakeScene({display}, SoftCamera(0.6)));
            ASSERT_EQ(read.size(), 1u);
            ASSERT_EQ(read[0].status, Status::Read) << read[0].reason;
            const scene::FrameTruth truth = scene::TruthOf(frame);
            EXPECT_EQ(read[0].counter, truth.counter);
            EXPECT_EQ(read[0].timeMs, truth.timeMs);
            EXPECT_EQ(read[0].warning, truth.warning);
            EXPECT_EQ(read[0].fpsTenths, truth.fpsTenths);
            if (frame >= scene::kLogFirst) {
                // The dial's rows scale with its radius, so any grid of the right shape reads it;
                // the log's and the bars' lines read only in their own.
                EXPECT_EQ(read[0].screenSize, c.display);
            }
        }
    }
}

TEST(ReaderEdges, EmptyAndBlankPicturesHoldNoDisplay) {
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat()).empty());
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat(480, 640, CV_8UC3, cv::Scalar(0, 0, 0))).empty());
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat(480, 640, CV_8UC3, cv::Scalar(255, 255, 255))).empty());
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat(1, 1, CV_8UC3)).empty());
    EXPECT_TRUE(reader::ReadDisplays(cv::Mat(480, 640, CV_8UC1, cv::Scalar(128))).empty());
}

}  // namespace

// Hard pictures, per pattern: each either reads exactly or states nothing. A blend, a torn
// screen, a lens's colour fringes, vignetting or moiré may cost a reading but never make a
// wrong one: no number of a frame the screen did not show, no pair of frames it did not blend,
// no "Warning" it did not show.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "reader/lag.h"
#include "reader/read_displays.h"
#include "tests/reader/captured_runs.h"
#include "tests/reader/scene_maker.h"
#include "tests/reader/scene_set.h"

namespace {

using reader::Status;

const scene::CapturedRun& CloneRun() {
    static const std::unique_ptr<scene::CapturedRun> run =
        std::make_unique<scene::CapturedRun>(scene::CaptureRun(scene::Layout::Clone, scene::FramesForSets()));
    return *run;
}

// Nothing stated that the screen did not show: a reading is one of `frames`, a named pair
// starts at one of them and the frame after it is in the picture too.
void ExpectNothingWrong(const reader::DisplayReading& read, const std::set<int>& frames, bool mustRefuse) {
    SCOPED_TRACE(std::string(reader::StatusName(read.status)) + " (" + read.reason + ")");
    if (read.status == Status::Read) {
        EXPECT_FALSE(mustRefuse) << "read as " << *read.counter;
        bool matches = false;
        for (const int frame : frames) {
            const scene::FrameTruth truth = scene::TruthOf(frame);
            matches = matches || (read.counter == truth.counter && read.timeMs == truth.timeMs &&
                                  read.warning == truth.warning && read.fpsTenths.value_or(0) == truth.fpsTenths);
        }
        EXPECT_TRUE(matches) << "read " << *read.counter << " " << reader::FormatTimeCode(*read.timeMs) << " fps "
                             << read.fpsTenths.value_or(0) << (read.warning ? " Warning" : "");
        return;
    }
    EXPECT_FALSE(read.counter || read.timeMs || read.fpsTenths || read.warning);
    EXPECT_FALSE(read.reason.empty());
    if (read.blendedFirst) {
        EXPECT_TRUE(frames.count(static_cast<int>(*read.blendedFirst)) && frames.count(static_cast<int>(*read.blendedFirst) + 1))
            << "named the pair " << *read.blendedFirst;
    }
}

struct Hard {
    const char* what;
    int frame;
    // Changes the screen's picture or the camera; `also` lists further frames the screen shows.
    std::function<void(scene::Display&, scene::Camera&)> spoil;
    std::set<int> also;
    bool mustRefuse;
};

scene::Camera PhotoCamera() {
    scene::Camera camera;
    camera.size = {1920, 1080};
    camera.blurSigma = 0.7;
    camera.jpegQuality = 80;
    return camera;
}

void Check(const Hard& hard) {
    SCOPED_TRACE(std::string(hard.what) + ", frame " + std::to_string(hard.frame));
    const scene::CapturedRun& run = CloneRun();
    ASSERT_TRUE(run.error.empty()) << run.error;
    scene::Display display;
    display.content = run.DisplayPicture(hard.frame, 0);
    display.apparentWidth = 1100;
    display.yaw = 12;
    display.roll = -3;
    scene::Camera camera = PhotoCamera();
    hard.spoil(display, camera);
    const auto read = reader::ReadDisplays(scene::MakeScene({display}, camera));
    std::set<int> frames = hard.also;
    frames.insert(hard.frame);
    for (const auto& d : read) {
        ExpectNothingWrong(d, frames, hard.mustRefuse);
    }
}

// Spoilers shared by the patterns' tables.
auto BlendWith(int next, double share) {
    return [next, share](scene::Display& d, scene::Camera&) {
        d.content = scene::Blend(d.content, CloneRun().DisplayPicture(next, 0), share);
    };
}
auto TearAt(int next, int row) {
    return [next, row](scene::Display& d, scene::Camera&) {
        d.content = scene::Tear(d.content, CloneRun().DisplayPicture(next, 0), row);
    };
}
auto Fringes(double shift) {
    return [shift](scene::Display&, scene::Camera& c) { c.chromaticShift = shift; };
}
auto Vignetting(double share) {
    return [share](scene::Display&, scene::Camera& c) { c.vignetting = share; };
}
auto Moire() {
    return [](scene::Display& d, scene::Camera& c) {
        c.moire = true;
        d.apparentWidth = 900;
    };
}
// The log seen head-on, rolled 4 degrees, by a soft camera 1.4 times the screen's width: where
// the screen is 1100 pixels wide the beat's bands leave the warning's red letters unclear, and
// the copy with the beat smoothed away loses their red (read from it alone, frame 170 was
// stated without its warning).
auto MoireHeadOn(double width) {
    return [width](scene::Display& d, scene::Camera& c) {
        d.apparentWidth = width;
        d.yaw = 0;
        d.roll = 4;
        c.size = {static_cast<int>(width * 1.4), static_cast<int>(width * 1.4 * 3 / 4)};
        c.blurSigma = 0.6;
        c.jpegQuality = 75;
        c.moire = true;
    };
}
auto Underexposed(double exposure) {
    return [exposure](scene::Display&, scene::Camera& c) { c.exposure = exposure; };
}
auto Barrel(double amount) {
    return [amount](scene::Display&, scene::Camera& c) { c.barrel = amount; };
}

// The dial at 1024 x 768: counter row from y 246, time code from 338, rate from 430, fourth row
// from 522. Frames 10-14 show "Warning" and no rate; 40 both; 70-90 neither.
TEST(HardPictures, ClockDial) {
    const Hard cases[] = {
        {"50/50 blend", 80, BlendWith(81, 0.5), {81}, true},
        {"20/80 blend", 70, BlendWith(71, 0.2), {71}, false},
        {"80/20 blend", 70, BlendWith(71, 0.8), {71}, false},
        {"torn through the time code", 85, TearAt(86, 360), {86}, false},
        {"a codec's faint ghost of frame 77's digits", 80, BlendWith(77, 0.85), {}, false},
        {"a codec's ghost of frame 76's digits", 79, BlendWith(76, 0.75), {}, false},
        {"torn through the counter", 88, TearAt(89, 280), {89}, false},
        {"red/blue fringes, no warning", 75, Fringes(2.0), {}, false},
        {"red/blue fringes, warning", 12, Fringes(2.0), {}, false},
        {"strong vignetting", 90, Vignetting(0.6), {}, false},
        {"moiré", 80, Moire(), {}, false},
        {"moiré with warning", 11, Moire(), {}, false},
        {"underexposed", 73, Underexposed(0.3), {}, false},
        {"underexposed, the rate still shown", 80, Underexposed(0.35), {}, false},
        {"underexposed, with a rate and warning", 40, Underexposed(0.4), {}, false},
        {"underexposed, no rate yet", 12, Underexposed(0.35), {}, false},
        {"barrel distortion", 85, Barrel(0.08), {}, false},
    };
    for (const Hard& hard : cases) {
        Check(hard);
    }
}

// The log at 1024 x 768: rows 25 pixels high; frames 170-174 show "Warning" across the centre.
TEST(HardPictures, FrameLog) {
    const Hard cases[] = {
        {"50/50 blend", 140, BlendWith(141, 0.5), {141}, true},
        {"20/80 blend", 145, BlendWith(146, 0.2), {146}, false},
        {"80/20 blend", 145, BlendWith(146, 0.8), {146}, false},
        {"torn between rows", 150, TearAt(151, 400), {151}, false},
        {"red/blue fringes", 135, Fringes(2.0), {}, false},
        {"red/blue fringes, warning", 171, Fringes(2.0), {}, false},
        {"strong vignetting", 130, Vignetting(0.6), {}, false},
        {"moiré", 140, Moire(), {}, false},
        {"moiré, the warning's red unclear in the beat", 170, MoireHeadOn(1100), {}, false},
        {"underexposed", 150, Underexposed(0.3), {}, false},
        {"barrel distortion", 135, Barrel(0.08), {}, false},
    };
    for (const Hard& hard : cases) {
        Check(hard);
    }
}

// The bars at 1024 x 768: the text row on top, the band below it.
TEST(HardPictures, MovingBars) {
    const Hard cases[] = {
        {"50/50 blend", 225, BlendWith(226, 0.5), {226}, true},
        {"20/80 blend", 230, BlendWith(231, 0.2), {231}, false},
        {"torn below the text", 220, TearAt(221, 300), {221}, false},
        // Torn through the text: the digits that change hold the top of one frame's digit over
        // the bottom of the next one's, and whole they can look like either or like a third
        // (these five were read as a counter of one frame with the time code of the other, and
        // as time codes of neither; the last two match their torn digits as closely as whole
        // digits match on a screen whose corners were found a little off, and only the bars
        // above the text, one position behind those below, tell the tear).
        {"torn through the text, the counter of one frame and time code of the other", 222, TearAt(223, 26), {223}, false},
        {"torn through the text, a time code of neither frame", 235, TearAt(236, 20), {236}, false},
        {"torn through the text, with warning", 262, TearAt(263, 23), {263}, false},
        {"torn through the text, 3.633 over 3.650 read as 3.630", 218, TearAt(219, 20), {219}, false},
        {"torn through the text, a time code of neither frame, the band's end at the tear", 225, TearAt(226, 20), {226}, false},
        {"red/blue fringes", 220, Fringes(2.0), {}, false},
        {"red/blue fringes, warning", 256, Fringes(2.0), {}, false},
        {"strong vignetting", 230, Vignetting(0.6), {}, false},
        {"moiré", 215, Moire(), {}, false},
        {"underexposed", 260, Underexposed(0.3), {}, false},
    };
    for (const Hard& hard : cases) {
        Check(hard);
    }
}

// Two displays, one of them torn between its counter (frame 72) and its time code (frame 73)
// with its lit tick above the tear, so nothing within that screen shows it: the other display
// shows frame 72 whole. Reading both would state a lag of one frame period with no frames
// apart; the two disagree, so neither is read and no lag is stated.
TEST(HardPictures, TornScreenBesideAWholeOneGivesNoLag) {
    const scene::CapturedRun& run = CloneRun();
    ASSERT_TRUE(run.error.empty()) << run.error;
    scene::Display whole, torn;
    whole.content = run.DisplayPicture(72, 0);
    torn.content = scene::Tear(run.DisplayPicture(72, 0), run.DisplayPicture(73, 0), 330);
    whole.apparentWidth = torn.apparentWidth = 800;
    whole.centre = {0.27, 0.5};
    torn.centre = {0.73, 0.5};
    scene::Camera camera = PhotoCamera();
    camera.size = {2400, 1080};
    const auto read = reader::ReadDisplays(scene::MakeScene({whole, torn}, camera));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_FALSE(reader::LagOf(read).has_value());
    EXPECT_NE(read[1].status, Status::Read) << read[1].reason;
}

}  // namespace

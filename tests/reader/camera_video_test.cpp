// Camera videos of the displays, compressed by libx264 the way phones store them: a 30 fps
// camera of a 60 Hz display with a short shutter (every exposure within one frame) at CRF 23
// and 35, with a long shutter (every exposure across a frame change), and a 240 fps one. The
// frames exposed within one frame read exactly (at CRF 23 nearly all of them); nothing read
// is ever a number the screens did not show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/reader/camera_video.h"
#include "tests/support/temp_folder.h"

namespace {


// The clips below film 12 camera frames per pattern: the clock from frame 30, the log from
// 150 ("Warning" over it from 161 on), the bars from 220 ("Warning" from 251 on).
constexpr int kFirsts[3] = {30, 150, 220};
constexpr int kCameraFrames = 12;

const scene::CapturedRun& VideoRun() {
    static const std::unique_ptr<scene::CapturedRun> run = [] {
        std::vector<int> frames;
        for (const int first : kFirsts) {
            for (int k = 0; k <= 2 * kCameraFrames + 2; ++k) {
                frames.push_back(first + k);
            }
        }
        return std::make_unique<scene::CapturedRun>(scene::CaptureRun(scene::Layout::Clone, frames));
    }();
    return *run;
}

// Films one clip per pattern with `setting` and reads it: no wrong number, and at least
// `leastExact` of the displays exposed within one frame read exactly.
void FilmAndRead(const scene::ClipSetting& setting, double leastExact) {
    const scene::CapturedRun& run = VideoRun();
    ASSERT_TRUE(run.error.empty()) << run.error;
    const test_support::TempFolder folder("ostrivan-video-test");
    for (int pattern = 0; pattern < 3; ++pattern) {
        SCOPED_TRACE(std::string(setting.name) + ", pattern " + std::to_string(pattern));
        const scene::VideoShot shot = scene::PatternShot(pattern, kFirsts[pattern], kCameraFrames, setting);
        const std::string path = folder.Path("clip.mp4");
        const scene::CameraVideo video = scene::FilmVideo(run, shot, path);
        ASSERT_TRUE(video.error.empty()) << video.error;
        const scene::VideoScore score = scene::ScoreVideo(path, video.exposures, shot.displays.size());
        EXPECT_EQ(score.frames, shot.cameraFrames);
        EXPECT_EQ(score.wrong, 0);
        EXPECT_GE(score.exact, leastExact * score.single)
            << score.exact << " of " << score.single << " one-frame exposures read exactly";
        for (const std::string& fault : score.faults) {
            ADD_FAILURE() << fault;
        }
    }
}

TEST(CameraVideos, ThirtyFpsShortShutterCrf23) {
    FilmAndRead({"30 fps, 1/500 s, CRF 23", 30.0, 1.0 / 500.0, 0.002, 23}, 0.9);
}

// The bars' time code at 3.840 on the right display (camera frame 4) looks like 3.846 there:
// its last "0" stands by the edge of a blue bar, and the codec wipes its top-right stroke,
// leaving a shape that matches a "6" better than any other digit in every part. Only the
// display's earlier time codes show it, and it must be refused. The codec wipes a few more
// digits at this CRF; most frames still read (the bars 21 of 24, the others all).
TEST(CameraVideos, ThirtyFpsShortShutterCrf35) {
    FilmAndRead({"30 fps, 1/500 s, CRF 35", 30.0, 1.0 / 500.0, 0.002, 35}, 0.8);
}

// Every exposure spans a frame change (70/30): blended, read as one of the two, or refused.
TEST(CameraVideos, ThirtyFpsLongShutterCrf35) {
    FilmAndRead({"30 fps, 1/60 s, CRF 35", 30.0, 1.0 / 60.0, 0.005, 35}, 0.0);
}

// One exposure in four spans a frame change (75/25).
TEST(CameraVideos, TwoHundredFortyFpsCrf23) {
    FilmAndRead({"240 fps, 1/240 s, CRF 23", 240.0, 1.0 / 240.0, 1.0 / 960.0, 23}, 0.9);
}

}  // namespace

// Camera videos of the tool's screens: a camera on a stand films one or two displays at its own
// frame rate. Each camera frame holds what the screens showed while its shutter was open, two
// frames blended by their shares where the exposure spans a frame change, and the clip is
// compressed by FFmpeg with libx264 in 4:2:0 chroma, as phones and cameras store it.
#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

#include "tests/reader/captured_runs.h"
#include "tests/reader/scene_maker.h"

namespace scene {

struct VideoShot {
    double displayHz = 60.0;
    double cameraFps = 30.0;
    double exposure = 1.0 / 500.0;  // seconds the shutter is open for each camera frame
    // Seconds from the start of the run's `firstFrame` to the first exposure's start.
    double phase = 0.002;
    int firstFrame = 0;
    int cameraFrames = 30;
    int crf = 23;
    Camera camera;  // size, blur, noise (a new seed every frame) and the lens's faults
    // The displays as the camera sees them; their content is replaced frame by frame, each
    // showing the run's display of its own index (the whole screen in Clone).
    std::vector<Display> displays;
    // Frames each display lags the run by (none given: none), so two displays show a lag.
    std::vector<int> behind;
};

// What one camera frame's exposure covered: display frame `frame` alone (share 1), or
// `frame` for `share` of the exposure and `frame + 1` for the rest.
struct ExposureTruth {
    int frame = 0;
    double share = 1.0;
};

struct CameraVideo {
    std::string error;  // why the clip could not be made; empty when it was
    std::vector<ExposureTruth> exposures;
};

// How a clip is filmed: the camera's rate, its shutter and phase, and the compression.
struct ClipSetting {
    const char* name;
    double cameraFps, exposure, phase;
    int crf;
};

// The shot the tests and reader_accuracy film of one pattern (0 clock, 1 log, 2 bars) from the
// Clone run's `firstFrame` on: a 1920x1080 camera on a stand, slightly soft and noisy; the log
// alone, nearly filling the picture, so that its digits (the patterns' smallest) stay at 14 px
// and more; the dial and the bars as two displays side by side, each turned its own way.
VideoShot PatternShot(int pattern, int firstFrame, int cameraFrames, const ClipSetting& setting);

// The display frames each camera frame's exposure covers, by the shot's timing alone.
std::vector<ExposureTruth> Exposures(const VideoShot& shot);

// How a clip read, camera frame by camera frame and display by display.
struct VideoScore {
    int frames = 0;              // camera frames decoded
    int single = 0, exact = 0;   // displays exposed within one frame, and of those read exactly
    // Displays exposed across a frame change: the pair named, read as one of the two, refused.
    int blended = 0, pairNamed = 0, blendAsOne = 0, blendRefused = 0;
    int wrong = 0;               // numbers stated that the screen did not show
    std::vector<std::string> faults;  // one line per wrong reading, or the file's error
};

// Reads the clip as ostrivan-read reads a video, following the screens from frame to frame,
// and scores every display against what its exposure covered.
VideoScore ScoreVideo(const std::string& path, const std::vector<ExposureTruth>& exposures, std::size_t displays);

// Films `shot` from `run` (every display frame the exposures cover must be captured) and
// writes it to `path` as H.264, in the container its name ends in (MP4, or Matroska for .mkv).
CameraVideo FilmVideo(const CapturedRun& run, const VideoShot& shot, const std::string& path);

}  // namespace scene

/*
 * Builds camera clips from a captured run, then reads them back and grades every display reading.
 * PatternShot fixes the camera and display geometry, and Exposures turns the shot's timing into
 * the display frames each camera frame covers. FilmVideo first checks that every covered frame was
 * captured, then renders each exposure as a scene and pipes the raw pictures to an ffmpeg process.
 * ScoreVideo takes the same exposure list back to judge what the reader saw. In FilmVideo, a
 * display's `behind` lag shifts which run frame it shows, both in the capture check and in the
 * rendering.
 */
#include "tests/reader/camera_video.h"

#include <csignal>
#include <cmath>
#include <cstdio>

#include "reader/read_displays.h"
#include "reader/read_files.h"
#include "tests/reader/reading_log.h"

namespace scene {
namespace {

// A path for the shell, in single quotes.
std::string Quoted(const std::string& text) {
    // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so it's turns
    // into 'it'\''s' and the shell sees one word.
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

// Pattern 1 gets one large display; any other value gets the two-display layout, with centres at x
// 0.26 and 0.74, turned opposite ways.
VideoShot PatternShot(int pattern, int firstFrame, int cameraFrames, const ClipSetting& setting) {
    VideoShot shot;
    shot.cameraFps = setting.cameraFps;
    shot.exposure = setting.exposure;
    shot.phase = setting.phase;
    shot.crf = setting.crf;
    shot.firstFrame = firstFrame;
    shot.cameraFrames = cameraFrames;
    shot.camera.size = {1920, 1080};
    shot.camera.blurSigma = 0.6;
    shot.camera.noiseSigma = 2.0;
    // The seed differs per pattern and per CRF, so pattern 2 at CRF 35 gets 2035 and its noise is
    // not the noise of another clip.
    shot.camera.seed = static_cast<std::uint32_t>(1000 * pattern + setting.crf);
    Display display;
    if (pattern == 1) {
        display.apparentWidth = 1150;
        display.yaw = 10;
        display.roll = -2;
        shot.displays = {display};
    } else {
        display.apparentWidth = 820;
        display.yaw = 14;
        display.centre = {0.26, 0.5};
        Display second = display;
        second.yaw = -12;
        second.roll = 2;
        second.centre = {0.74, 0.5};
        shot.displays = {display, second};
    }
    return shot;
}

std::vector<ExposureTruth> Exposures(const VideoShot& shot) {
    std::vector<ExposureTruth> exposures;
    const double period = 1.0 / shot.displayHz;
    for (int j = 0; j < shot.cameraFrames; ++j) {
        // Times are seconds from the start of `firstFrame`; with a 60 Hz display, 30 fps, phase
        // 0.002 and 1/500 s, camera frame 1 starts at 0.0353 s, and floor(0.0353 / 0.01667) = 2
        // gives display frame firstFrame + 2.
        const double start = shot.phase + j / shot.cameraFps, end = start + shot.exposure;
        ExposureTruth truth;
        truth.frame = shot.firstFrame + static_cast<int>(std::floor(start / period));
        // The frame change inside the exposure, if any: the shutter is never open for more
        // than one frame period here, so at most two frames are seen.
        const double change = (truth.frame - shot.firstFrame + 1) * period;
        // The 1e-9 margin keeps an exposure that ends exactly on a frame change counted as one
        // frame. With a 1/60 s shutter and phase 0.005, frame 0 ends at 0.02167, past the change
        // at 0.01667, so share = (0.01667 - 0.005) / 0.01667 = 0.7.
        if (change < end - 1e-9) {
            truth.share = (change - start) / shot.exposure;
        }
        exposures.push_back(truth);
    }
    return exposures;
}

CameraVideo FilmVideo(const CapturedRun& run, const VideoShot& shot, const std::string& path) {
    CameraVideo video;
    // Exposures assumes at most one frame change per exposure; a longer shutter could span three
    // frames, so it is refused before anything is rendered.
    if (shot.exposure > 1.0 / shot.displayHz + 1e-9) {
        video.error = "an exposure longer than a display frame";
        return video;
    }
    video.exposures = Exposures(shot);
    // A display with no entry in `behind` lags by 0 frames.
    const auto behind = [&](std::size_t display) { return display < shot.behind.size() ? shot.behind[display] : 0; };
    for (const ExposureTruth& truth : video.exposures) {
        for (std::size_t d = 0; d < shot.displays.size(); ++d) {
            const int shown = truth.frame - behind(d);
            // A blended exposure also needs the next frame. Checking every frame before the
            // encoder starts means a missing capture never leaves a partial clip on disk.
            if (run.frames.count(shown) == 0 || (truth.share < 1.0 && run.frames.count(shown + 1) == 0)) {
                video.error = "display frame " + std::to_string(shown) + " was not captured";
                return video;
            }
        }
    }
    // ffmpeg reads raw bgr24 pictures of the camera size from standard input at the camera rate.
    // `-y` overwrites an earlier clip, and the output container follows the path's extension.
    const std::string command = "ffmpeg -y -loglevel error -f rawvideo -pix_fmt bgr24 -s " +
                                std::to_string(shot.camera.size.width) + "x" + std::to_string(shot.camera.size.height) +
                                " -r " + std::to_string(shot.cameraFps) + " -i - -c:v libx264 -preset veryfast -crf " +
                                std::to_string(shot.crf) + " -pix_fmt yuv420p " + Quoted(path);
    // A failing encoder closes the pipe: the write then fails instead of ending the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    FILE* encoder = popen(command.c_str(), "w");
    if (encoder == nullptr) {
        std::signal(SIGPIPE, previous);
        video.error = "cannot start ffmpeg";
        return video;
    }
    bool written = true;
    // Writing stops at the first short write, but pclose still runs below to reap the process.
    for (std::size_t j = 0; j < video.exposures.size() && written; ++j) {
        const ExposureTruth& truth = video.exposures[j];
        std::vector<Display> displays = shot.displays;
        for (std::size_t d = 0; d < displays.size(); ++d) {
            // In Clone every display shows run display 0, the whole screen; in the spans display d
            // shows its own half.
            const int index = run.layout == Layout::Clone ? 0 : static_cast<int>(d);
            const int shown = truth.frame - behind(d);
            displays[d].content = run.DisplayPicture(shown, index);
            if (truth.share < 1.0) {
                displays[d].content = Blend(displays[d].content, run.DisplayPicture(shown + 1, index), truth.share);
            }
        }
        Camera camera = shot.camera;
        // A per-frame seed gives each camera frame fresh noise, while the same shot still repeats
        // exactly from run to run.
        camera.seed = shot.camera.seed + static_cast<std::uint32_t>(j);
        camera.jpegQuality = 0;  // the video's own compression stands in for the photo's
        const cv::Mat picture = MakeScene(displays, camera);
        // fwrite needs one contiguous buffer. For a 1920x1080 three-channel picture that is
        // 6,220,800 bytes, the size that -s and bgr24 tell the encoder to expect per frame.
        const cv::Mat packed = picture.isContinuous() ? picture : picture.clone();
        written = std::fwrite(packed.data, 1, packed.total() * packed.elemSize(), encoder) == packed.total() * packed.elemSize();
    }
    // pclose waits for ffmpeg to finish. SIGPIPE is restored only afterwards, so the final flush
    // into a closed pipe cannot end the test.
    const int status = pclose(encoder);
    std::signal(SIGPIPE, previous);
    // A failed write or a non-zero status both report an error. The exposures stay filled either
    // way.
    if (!written || status != 0) {
        video.error = "ffmpeg could not encode the clip (exit status " + std::to_string(status) + ")";
    }
    return video;
}

VideoScore ScoreVideo(const std::string& path, const std::vector<ExposureTruth>& exposures, std::size_t displays) {
    VideoScore score;
    // Read as the program reads a video (the frames dealt out to its lanes, the time codes
    // checked in order), so the score is the program's.
    reader::ReadFiles({path}, reader::ReadingLanes(), reader::Options{}, [&](const std::string&, const reader::PictureReading& reading) {
        // Every decoded picture is counted, including ones whose index is out of range and goes
        // unscored.
        ++score.frames;
        const int index = reading.index;
        const std::vector<reader::DisplayReading>& read = reading.displays;
        LogReadings(path + " frame " + std::to_string(index), read);
        if (index < 0 || static_cast<std::size_t>(index) >= exposures.size()) {
            score.faults.push_back("camera frame " + std::to_string(index) + " is more than was filmed");
            return;
        }
        const ExposureTruth& truth = exposures[static_cast<std::size_t>(index)];
        // Both the exposed frame and its successor are needed, because a blended exposure may be
        // read as either one.
        const FrameTruth first = TruthOf(truth.frame), second = TruthOf(truth.frame + 1);
        auto same = [](const reader::DisplayReading& got, const FrameTruth& frame) {
            // A missing rate compares as 0, which is what FrameTruth holds before the tool's first
            // rate.
            return got.counter == frame.counter && got.timeMs == frame.timeMs && got.warning == frame.warning &&
                   got.fpsTenths.value_or(0) == frame.fpsTenths;
        };
        for (std::size_t d = 0; d < displays; ++d) {
            // If the reader found a different number of displays than were filmed, every display
            // of that frame is treated as unread.
            const reader::DisplayReading* got = d < read.size() && read.size() == displays ? &read[d] : nullptr;
            const bool isRead = got != nullptr && got->status == reader::Status::Read;
            std::string fault;
            // A one-frame exposure that goes unread, or is read without a pair or numbers, is
            // neither exact nor wrong. Only stated wrong numbers, or a pair named on one frame,
            // are faults.
            if (truth.share >= 1.0) {
                ++score.single;
                if (isRead && same(*got, first)) {
                    ++score.exact;
                } else if (got != nullptr && got->blendedFirst) {
                    fault = "named the pair " + std::to_string(*got->blendedFirst) + " on one frame";
                } else if (isRead) {
                    fault = "read " + std::to_string(*got->counter) + " at " + std::to_string(*got->timeMs) + " ms";
                }
            } else {
                ++score.blended;
                if (got != nullptr && got->blendedFirst) {
                    // A named pair is right only if it starts at the exposure's first frame;
                    // naming any other pair is a fault.
                    if (*got->blendedFirst == first.counter) {
                        ++score.pairNamed;
                    } else {
                        fault = "named the pair " + std::to_string(*got->blendedFirst);
                    }
                } else if (isRead && (same(*got, first) || same(*got, second))) {
                    ++score.blendAsOne;
                } else if (isRead) {
                    fault = "blend read as " + std::to_string(*got->counter) + " at " + std::to_string(*got->timeMs) + " ms";
                } else {
                    // Anything that is neither a pair nor a read, including a display missing from
                    // the reading, counts as refused.
                    ++score.blendRefused;
                }
            }
            if (!fault.empty()) {
                ++score.wrong;
                score.faults.push_back("camera frame " + std::to_string(index) + " display " + std::to_string(d) +
                                       " (frame " + std::to_string(truth.frame) + ", share " + std::to_string(truth.share) +
                                       "): WRONG, " + fault);
            }
        }
    }, [&](const std::string&, const std::string& error) {
        // The error callback may pass an empty string; only non-empty errors become faults.
        if (!error.empty()) {
            score.faults.push_back(error);
        }
    });
    return score;
}

}  // namespace scene

// reader_accuracy [PICTURES_PER_CASE] [SEED...]: reads a generated set of pictures (every layout,
// every pattern, within the limits the reader is made for, a share of them exposed across two
// frames) and counts exact readings, refusals and wrong numbers.
// reader_accuracy --effects [PICTURES_PER_CASE] [SEED] [NAME]: the same counts per camera fault
// (moiré, lens distortion, vignetting, chromatic aberration, white balance, glare, underexposure,
// motion blur, torn and blended frames, steep angles, picture sizes), one table row each; with
// NAME, only the faults whose name holds it.
// reader_accuracy --videos [CAMERA_FRAMES]: camera videos encoded by FFmpeg's libx264 (30 fps
// camera of the 60 Hz display with a short and a long shutter, and 240 fps, each at CRF 23 and
// 35), one clip per pattern and setting, one table row per setting.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include <unistd.h>

#include <filesystem>

#include "reader/read_displays.h"
#include "tests/reader/camera_video.h"
#include "tests/reader/reading_log.h"
#include "tests/reader/scene_set.h"

namespace {

// Compares counter, time and warning exactly; for the rate, a truth of 0 is matched by a reading
// with no rate or a rate of 0, while any other truth needs the very same rate, so a truth of 600
// is met only by a reading of 600.
bool Same(const reader::DisplayReading& read, const scene::FrameTruth& truth) {
    return read.counter == truth.counter && read.timeMs == truth.timeMs && read.warning == truth.warning &&
           (truth.fpsTenths == 0 ? (!read.fpsTenths || *read.fpsTenths == 0) : read.fpsTenths == truth.fpsTenths);
}

// The counts behind every report: readable, exact and refused cover only displays that showed one
// whole frame, while wrong gathers misreadings from every kind of display and from readings that
// match no display; pairs and pairsExact count pictures of two displays and those where both read
// exactly.
struct Tally {
    int pictures = 0, displays = 0, readable = 0, exact = 0, refused = 0, wrong = 0;
    int blended = 0, blendRefused = 0, blendAsOne = 0, blendPaired = 0;
    int torn = 0, tornRefused = 0, tornAsOne = 0;
    int pairs = 0, pairsExact = 0;
    double seconds = 0;

    // Times only the reading itself, logs it under the picture's seed, then sorts each generated
    // display into one category by its truth.
    void Add(const scene::GeneratedPicture& generated, std::uint32_t pictureSeed) {
        ++pictures;
        const auto start = std::chrono::steady_clock::now();
        const auto read = reader::ReadDisplays(generated.picture);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        scene::LogReadings(generated.description + " seed " + std::to_string(pictureSeed), read);
        // True only if as many displays were found as the picture holds; any blended or torn
        // display clears it below, even one read as one frame, so pairsExact counts only pictures
        // of two whole frames both read exactly.
        bool allExact = read.size() == generated.displays.size();
        for (std::size_t d = 0; d < generated.displays.size(); ++d) {
            ++displays;
            const auto& truth = generated.displays[d];
            // Readings are matched to truths by position only when the counts agree; otherwise
            // every display here gets no reading, so a whole-frame display counts as refused, and
            // the readings themselves are judged after the loop.
            const reader::DisplayReading* got = d < read.size() && read.size() == generated.displays.size() ? &read[d] : nullptr;
            const bool isRead = got != nullptr && got->status == reader::Status::Read;
            // A blended or torn display may honestly show the frame after its own, so both are
            // accepted: truth counter 41 lets a reading of 41 or of 42 count as read as one.
            const scene::FrameTruth next = scene::TruthOf(static_cast<int>(truth.frame.counter) + 1);
            std::string verdict;
            if (truth.blended) {
                ++blended;
                allExact = false;
                // A named pair is right only when it names the display's own first frame; naming
                // any other first frame is counted wrong.
                if (got != nullptr && got->status == reader::Status::Blended && got->blendedFirst) {
                    if (*got->blendedFirst == truth.frame.counter) {
                        ++blendPaired;
                    } else {
                        ++wrong;
                        verdict = "WRONG (pair named " + std::to_string(*got->blendedFirst) + ")";
                    }
                } else if (!isRead) {
                    ++blendRefused;
                } else if (Same(*got, truth.frame) || Same(*got, next)) {
                    ++blendAsOne;
                    verdict = "blend read as one frame";
                } else {
                    ++wrong;
                    verdict = "WRONG (blended)";
                }
            } else if (truth.torn) {
                // A tear below all the text, or through none of it, leaves one frame's numbers.
                ++torn;
                allExact = false;
                if (!isRead) {
                    ++tornRefused;
                } else if (Same(*got, truth.frame) || Same(*got, next)) {
                    ++tornAsOne;
                } else {
                    ++wrong;
                    verdict = "WRONG (torn)";
                }
            } else {
                ++readable;
                if (got != nullptr && got->status == reader::Status::Blended && got->blendedFirst) {
                    // Two frames named on a screen that showed one: as wrong as a misread digit.
                    ++wrong;
                    allExact = false;
                    verdict = "WRONG (pair named " + std::to_string(*got->blendedFirst) + " on one frame)";
                } else if (!isRead) {
                    ++refused;
                    allExact = false;
                    // The reader's own reason, or "display not found" when the counts differed and
                    // no reading was matched to this display.
                    verdict = "refused: " + (got ? got->reason : std::string("display not found"));
                } else if (Same(*got, truth.frame)) {
                    ++exact;
                } else {
                    ++wrong;
                    allExact = false;
                    verdict = "WRONG";
                }
            }
            // The picture is written once per display with a verdict, under the same seed-named
            // file, so a second such display overwrites the first copy; a verdict includes the
            // harmless "blend read as one frame".
            if (std::getenv("READER_ACCURACY_DUMP") != nullptr && !verdict.empty()) {
                cv::imwrite(std::string(std::getenv("READER_ACCURACY_DUMP")) + "/" + std::to_string(pictureSeed) + ".png",
                            generated.picture);
            }
            if (std::getenv("READER_ACCURACY_VERBOSE") != nullptr && !verdict.empty()) {
                // Absent fields print as -1 so a missing value is told apart from a read 0.
                std::printf("%s display %zu: %s (read %d %d %d %d, truth %u %u %u %d)\n", generated.description.c_str(), d,
                            verdict.c_str(), got && got->counter ? static_cast<int>(*got->counter) : -1,
                            got && got->timeMs ? static_cast<int>(*got->timeMs) : -1,
                            got && got->fpsTenths ? static_cast<int>(*got->fpsTenths) : -1, got ? got->warning : -1,
                            truth.frame.counter, truth.frame.timeMs, truth.frame.fpsTenths, truth.frame.warning);
            }
        }
        // A reading that states numbers (Read, or Blended with a pair named) must match some
        // display: a named pair only a blended display with that first frame, a plain reading any
        // display's frame, or the next frame for a blended or torn one; readings that state
        // nothing are not counted here.
        if (read.size() != generated.displays.size()) {
            // Displays found in another number than the picture holds cannot be matched by
            // position, but what they state must still be something a display showed: a number
            // no display of the picture showed is as wrong here as anywhere.
            for (const reader::DisplayReading& got : read) {
                const bool states = got.status == reader::Status::Read ||
                                    (got.status == reader::Status::Blended && got.blendedFirst.has_value());
                const bool shown = std::any_of(generated.displays.begin(), generated.displays.end(), [&](const auto& truth) {
                    const scene::FrameTruth next = scene::TruthOf(static_cast<int>(truth.frame.counter) + 1);
                    if (got.status == reader::Status::Blended) {
                        return truth.blended && *got.blendedFirst == truth.frame.counter;
                    }
                    return Same(got, truth.frame) || ((truth.blended || truth.torn) && Same(got, next));
                });
                if (states && !shown) {
                    ++wrong;
                    if (std::getenv("READER_ACCURACY_VERBOSE") != nullptr) {
                        std::printf("%s: WRONG (a reading no display showed, %zu displays found for %zu)\n",
                                    generated.description.c_str(), read.size(), generated.displays.size());
                    }
                }
            }
        }
        if (generated.displays.size() == 2) {
            ++pairs;
            pairsExact += allExact ? 1 : 0;
        }
    }
};

// Folds the run's seed and the picture's place into one unsigned seed, wrapping modulo 2^32: seed
// 1, pattern 2, i 3, layout value 1 and size 5 give 100000 + 20003 + 1000000 + 50000000 =
// 51120003.
std::uint32_t PictureSeed(std::uint32_t seed, int pattern, int i, int layout, int size) {
    return seed * 100000u + static_cast<std::uint32_t>(pattern * 10000 + i) + static_cast<std::uint32_t>(layout) * 1000000u +
           static_cast<std::uint32_t>(size) * 10000000u;
}

// One table row: name is printed and matched against the NAME filter, apply changes a default set
// of limits.
struct Effect {
    const char* name;
    std::function<void(scene::SetLimits&)> apply;
};

// An empty filter keeps every effect, since find of an empty string returns 0; returns 1 if any
// effect had a wrong reading, so refusals alone never fail the run.
int Effects(int perCase, std::uint32_t seed, const std::string& only) {
    const Effect effects[] = {
        {"none (the set's own limits)", [](scene::SetLimits&) {}},
        {"moiré (the screen's subpixels resampled)", [](scene::SetLimits& l) { l.faults.moire = true; }},
        {"barrel distortion 0.04", [](scene::SetLimits& l) { l.faults.barrel = 0.04; }},
        {"vignetting, 50% at the corners", [](scene::SetLimits& l) { l.faults.vignetting = 0.5; }},
        {"chromatic aberration, 2 px red/blue", [](scene::SetLimits& l) { l.faults.chromaticShift = 2.0; }},
        {"white balance, warm (blue 0.75, red 1.2)", [](scene::SetLimits& l) { l.faults.whiteBalance = {0.75, 1.0, 1.2}; }},
        {"glare over part of the picture (+45%)", [](scene::SetLimits& l) { l.faults.glare = 0.45; }},
        {"underexposed (40% of the light)", [](scene::SetLimits& l) { l.faults.exposure = 0.4; }},
        {"motion blur, 3 px", [](scene::SetLimits& l) { l.faults.motionBlur = 3.0; }},
        {"perspective up to 35 degrees", [](scene::SetLimits& l) { l.maxTurn = 35; }},
        {"photo 4000x3000", [](scene::SetLimits& l) { l.pictureSize = {4000, 3000}; }},
        {"photo 1280x720 (grown where digits would fall under 14 px)", [](scene::SetLimits& l) { l.pictureSize = {1280, 720}; }},
        {"torn by scan-out at a random row, every display", [](scene::SetLimits& l) { l.tearShare = 1.0; }},
        {"blended 50/50, every display", [](scene::SetLimits& l) {
             l.blendShare = 1.0;
             l.blendWeight = 0.5;
         }},
        {"blended 20/80, every display", [](scene::SetLimits& l) {
             l.blendShare = 1.0;
             l.blendWeight = 0.2;
         }},
    };
    struct OutputShape {
        scene::Layout layout;
        cv::Size size;
    };
    // Each layout is paired with a single display size; the size index passed on is r + 5, so
    // these seeds never coincide with those of the five sizes in main, indexed 0 to 4.
    const OutputShape shapes[] = {{scene::Layout::Clone, {1024, 768}},
                                  {scene::Layout::HorizontalSpan, {1920, 1080}},
                                  {scene::Layout::VerticalSpan, {1280, 720}}};
    // The runs are captured once and shared by every effect; a failed capture ends the tool with 1
    // before any row.
    std::vector<scene::CapturedRun> runs;
    for (const OutputShape& shape : shapes) {
        runs.push_back(scene::CaptureRun(shape.layout, scene::FramesForSets(), shape.size));
        if (!runs.back().error.empty()) {
            std::fprintf(stderr, "reader_accuracy: %s\n", runs.back().error.c_str());
            return 1;
        }
    }
    std::printf("| effect | displays | read exactly | refused | blended: pair named / marked / read as one | torn: refused / read as one | wrong |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    int wrong = 0;
    for (const Effect& effect : effects) {
        if (std::string(effect.name).find(only) == std::string::npos) {
            continue;
        }
        // Fresh default limits for each effect, so one effect's change never carries into the next
        // row.
        scene::SetLimits limits;
        effect.apply(limits);
        Tally tally;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            for (int pattern = 0; pattern < 3; ++pattern) {
                for (int i = 0; i < perCase; ++i) {
                    const std::uint32_t pictureSeed =
                        PictureSeed(seed, pattern, i, static_cast<int>(runs[r].layout), static_cast<int>(r) + 5);
                    tally.Add(scene::MakePicture(runs[r], pattern, pictureSeed, limits), pictureSeed);
                }
            }
        }
        std::printf("| %s | %d | %d of %d | %d | %d / %d / %d | %d / %d | %d |\n", effect.name, tally.displays, tally.exact,
                    tally.readable, tally.refused, tally.blendPaired, tally.blendRefused, tally.blendAsOne, tally.tornRefused,
                    tally.tornAsOne, tally.wrong);
        std::fflush(stdout);
        wrong += tally.wrong;
    }
    return wrong == 0 ? 0 : 1;
}

int Videos(int cameraFrames) {
    const scene::ClipSetting settings[] = {
        {"30 fps, shutter 1/500 s, CRF 23", 30.0, 1.0 / 500.0, 0.002, 23},
        {"30 fps, shutter 1/500 s, CRF 35", 30.0, 1.0 / 500.0, 0.002, 35},
        {"30 fps, shutter 1/60 s (every exposure across a frame change), CRF 23", 30.0, 1.0 / 60.0, 0.005, 23},
        {"30 fps, shutter 1/60 s (every exposure across a frame change), CRF 35", 30.0, 1.0 / 60.0, 0.005, 35},
        {"240 fps, shutter 1/240 s (one exposure in four across a change), CRF 23", 240.0, 1.0 / 240.0, 1.0 / 960.0, 23},
        {"240 fps, shutter 1/240 s (one exposure in four across a change), CRF 35", 240.0, 1.0 / 240.0, 1.0 / 960.0, 35},
    };
    // Each pattern's clip starts where its pattern has settled (the log's ring full).
    const int firsts[3] = {2, 130, 202};
    // The display runs at 60 frames a second, twice the 30 fps camera, so 30 camera frames need 62
    // display frames with the 2 spare.
    const int span = cameraFrames * 2 + 2;  // display frames a 30 fps clip covers
    std::vector<int> frames;
    for (const int first : firsts) {
        // Frames past the end of the run are dropped, so a long clip of the last pattern is cut
        // short here.
        for (int k = 0; k <= span && first + k < scene::kRunFrames; ++k) {
            frames.push_back(first + k);
        }
    }
    // One capture holds all three patterns' ranges, filmed from below.
    const scene::CapturedRun run = scene::CaptureRun(scene::Layout::Clone, frames);
    if (!run.error.empty()) {
        std::fprintf(stderr, "reader_accuracy: %s\n", run.error.c_str());
        return 1;
    }
    // Named by process id, so two runs at once never share a folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ostrivan-reader-videos-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::printf("| clip (1920x1080, H.264 4:2:0) | camera frames | displays exposed within one frame: read exactly | "
                "across a change: pair named / read as one / refused | wrong |\n");
    std::printf("|---|---|---|---|---|\n");
    int wrong = 0;
    for (const scene::ClipSetting& setting : settings) {
        int filmed = 0;
        scene::VideoScore total;
        for (int pattern = 0; pattern < 3; ++pattern) {
            // Keeps the clip within the captured frames: span / 60 seconds less phase and
            // exposure, times the camera rate; span 62 at 30 fps with 0.002 and 1/500 gives
            // (1.0333 - 0.004) x 30 = 30.9, so 30 frames, the default asked for.
            const scene::VideoShot shot = scene::PatternShot(
                pattern, firsts[pattern],
                std::min(cameraFrames,
                         static_cast<int>((span / 60.0 - setting.phase - setting.exposure) * setting.cameraFps)),
                setting);
            // Each clip overwrites the last one's file, as it is scored before the next is filmed.
            const std::string path = (folder / "clip.mp4").string();
            const scene::CameraVideo video = scene::FilmVideo(run, shot, path);
            if (!video.error.empty()) {
                std::fprintf(stderr, "reader_accuracy: %s\n", video.error.c_str());
                return 1;
            }
            const scene::VideoScore score = scene::ScoreVideo(path, video.exposures, shot.displays.size());
            // Counts the frames the shot holds after clipping, not the number asked for.
            filmed += shot.cameraFrames;
            total.single += score.single;
            total.exact += score.exact;
            total.blended += score.blended;
            total.pairNamed += score.pairNamed;
            total.blendAsOne += score.blendAsOne;
            total.blendRefused += score.blendRefused;
            total.wrong += score.wrong;
            if (std::getenv("READER_ACCURACY_VERBOSE") != nullptr) {
                for (const std::string& fault : score.faults) {
                    std::printf("pattern %d: %s\n", pattern, fault.c_str());
                }
            }
        }
        std::printf("| %s | %d | %d of %d | %d / %d / %d | %d |\n", setting.name, filmed, total.exact, total.single,
                    total.pairNamed, total.blendAsOne, total.blendRefused, total.wrong);
        std::fflush(stdout);
        wrong += total.wrong;
    }
    std::filesystem::remove_all(folder);
    return wrong == 0 ? 0 : 1;
}

}  // namespace

// The mode is chosen only by the first argument, so --videos and --effects must come first; the
// defaults are 30 camera frames, or 4 pictures per case with seed 1 and no filter.
int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--videos") {
        return Videos(argc > 2 ? std::atoi(argv[2]) : 30);
    }
    if (argc > 1 && std::string(argv[1]) == "--effects") {
        return Effects(argc > 2 ? std::atoi(argv[2]) : 4, argc > 3 ? static_cast<std::uint32_t>(std::atoi(argv[3])) : 1u,
                       argc > 4 ? argv[4] : "");
    }
    // Without arguments, 40 pictures per pattern, layout and size.
    const int perCase = argc > 1 ? std::atoi(argv[1]) : 40;
    // Every seed given draws its own pictures from the same captured runs.
    std::vector<std::uint32_t> seeds;
    // Every argument after the count is a seed; with none, seed 1 alone.
    for (int a = 2; a < argc; ++a) {
        seeds.push_back(static_cast<std::uint32_t>(std::atoi(argv[a])));
    }
    if (seeds.empty()) {
        seeds.push_back(1);
    }
    scene::SetLimits limits;
    // The only limit changed from the defaults: the share of displays exposed across two frames
    // that the header comment describes.
    limits.blendShare = 0.1;
    Tally tally;
    // The display sizes the tool is commonly run at, each in every layout.
    const cv::Size sizes[] = {{1024, 768}, {1920, 1080}, {1280, 720}, {1280, 1024}, {800, 600}};
    for (const auto& size : sizes) {
        for (const auto layout : {scene::Layout::Clone, scene::Layout::HorizontalSpan, scene::Layout::VerticalSpan}) {
            const scene::CapturedRun run = scene::CaptureRun(layout, scene::FramesForSets(), size);
            if (!run.error.empty()) {
                std::fprintf(stderr, "reader_accuracy: %s\n", run.error.c_str());
                return 1;
            }
            for (int pattern = 0; pattern < 3; ++pattern) {
                // i runs over every seed's pictures in turn: with 40 per case and seeds {1, 7}, i
                // 45 draws from seed 7 as its picture 5.
                for (int i = 0; i < perCase * static_cast<int>(seeds.size()); ++i) {
                    const std::uint32_t seed = seeds[static_cast<std::size_t>(i / perCase)];
                    const std::uint32_t pictureSeed =
                        PictureSeed(seed, pattern, i % perCase, static_cast<int>(layout), static_cast<int>(&size - sizes));
                    tally.Add(scene::MakePicture(run, pattern, pictureSeed, limits), pictureSeed);
                }
            }
        }
    }
    std::printf("pictures %d, displays %d (%d exposed across two frames)\n", tally.pictures, tally.displays, tally.blended);
    std::printf("readable displays %d: read exactly %d (%.2f%%), refused %d\n", tally.readable, tally.exact,
                tally.readable > 0 ? 100.0 * tally.exact / tally.readable : 0.0, tally.refused);
    std::printf("blended displays %d: the two frames named %d, refused or marked blended %d, read as one of the two "
                "frames %d\n",
                tally.blended, tally.blendPaired, tally.blendRefused, tally.blendAsOne);
    std::printf("wrong numbers stated: %d\n", tally.wrong);
    std::printf("pictures with two displays %d: both read exactly (lag exact) %d\n", tally.pairs, tally.pairsExact);
    std::printf("reading time: %.1f ms a picture on average\n", 1000.0 * tally.seconds / tally.pictures);
    // Only wrong numbers fail the run; refusals and blends read as one frame do not.
    return tally.wrong == 0 ? 0 : 1;
}

// reader_accuracy [PICTURES_PER_CASE] [SEED...]: reads a generated set of pictures (every layout,
// every pattern, within the limits the reader is made for, a share of them exposed across two
// frames) and counts exact readings, refusals and wrong numbers.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "reader/read_displays.h"
#include "tests/reader/scene_set.h"

namespace {

bool Same(const reader::DisplayReading& read, const scene::FrameTruth& truth) {
    return read.counter == truth.counter && read.timeMs == truth.timeMs && read.warning == truth.warning &&
           (truth.fpsTenths == 0 ? (!read.fpsTenths || *read.fpsTenths == 0) : read.fpsTenths == truth.fpsTenths);
}

}  // namespace

int main(int argc, char** argv) {
    const int perCase = argc > 1 ? std::atoi(argv[1]) : 40;
    // Every seed given draws its own pictures from the same captured runs.
    std::vector<std::uint32_t> seeds;
    for (int a = 2; a < argc; ++a) {
        seeds.push_back(static_cast<std::uint32_t>(std::atoi(argv[a])));
    }
    if (seeds.empty()) {
        seeds.push_back(1);
    }
    const bool verbose = std::getenv("READER_ACCURACY_VERBOSE") != nullptr;
    scene::SetLimits limits;
    limits.blendShare = 0.1;
    int displays = 0, readable = 0, exact = 0, refused = 0, wrong = 0, blended = 0, blendRefused = 0, blendAsOne = 0,
        blendPaired = 0;
    int pairs = 0, pairsExact = 0;
    double seconds = 0;
    // The display sizes the tool is commonly run at, each in every layout.
    const cv::Size sizes[] = {{1024, 768}, {1920, 1080}, {1280, 720}, {1280, 1024}, {800, 600}};
    int pictures = 0;
    for (const auto& size : sizes) {
        for (const auto layout : {scene::Layout::Clone, scene::Layout::HorizontalSpan, scene::Layout::VerticalSpan}) {
            const scene::CapturedRun run = scene::CaptureRun(layout, scene::FramesForSets(), size);
            if (!run.error.empty()) {
                std::fprintf(stderr, "reader_accuracy: %s\n", run.error.c_str());
                return 1;
            }
            for (int pattern = 0; pattern < 3; ++pattern) {
                for (int i = 0; i < perCase * static_cast<int>(seeds.size()); ++i) {
                    const std::uint32_t seed = seeds[static_cast<std::size_t>(i / perCase)];
                    const std::uint32_t pictureSeed = seed * 100000u + static_cast<std::uint32_t>(pattern * 10000 + i % perCase) +
                                                      static_cast<std::uint32_t>(layout) * 1000000u +
                                                      static_cast<std::uint32_t>(&size - sizes) * 10000000u;
                    ++pictures;
                    const scene::GeneratedPicture generated = scene::MakePicture(run, pattern, pictureSeed, limits);
                    const auto start = std::chrono::steady_clock::now();
                    const auto read = reader::ReadDisplays(generated.picture);
                    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    bool allExact = read.size() == generated.displays.size();
                    for (std::size_t d = 0; d < generated.displays.size(); ++d) {
                        ++displays;
                        const auto& truth = generated.displays[d];
                        const reader::DisplayReading* got = d < read.size() && read.size() == generated.displays.size() ? &read[d] : nullptr;
                        const bool isRead = got != nullptr && got->status == reader::Status::Read;
                        std::string verdict;
                        if (truth.blended) {
                            ++blended;
                            allExact = false;
                            if (got != nullptr && got->status == reader::Status::Blended && got->blendedFirst) {
                                if (*got->blendedFirst == truth.frame.counter) {
                                    ++blendPaired;
                                } else {
                                    ++wrong;
                                    verdict = "WRONG (pair named " + std::to_string(*got->blendedFirst) + ")";
                                }
                            } else if (!isRead) {
                                ++blendRefused;
                            } else if (Same(*got, truth.frame) || Same(*got, scene::TruthOf(static_cast<int>(truth.frame.counter) + 1))) {
                                ++blendAsOne;
                                verdict = "blend read as one frame";
                            } else {
                                ++wrong;
                                verdict = "WRONG (blended)";
                            }
                        } else {
                            ++readable;
                            if (!isRead) {
                                ++refused;
                                allExact = false;
                                verdict = "refused: " + (got ? got->reason : std::string("display not found"));
                            } else if (Same(*got, truth.frame)) {
                                ++exact;
                            } else {
                                ++wrong;
                                allExact = false;
                                verdict = "WRONG";
                            }
                        }
                        if (std::getenv("READER_ACCURACY_DUMP") != nullptr && !verdict.empty()) {
                            cv::imwrite(std::string(std::getenv("READER_ACCURACY_DUMP")) + "/" + std::to_string(pictureSeed) + ".png",
                                        generated.picture);
                        }
                        if (verbose && !verdict.empty()) {
                            std::printf("%s display %zu: %s (read %d %d %d %d, truth %u %u %u %d)\n",
                                        generated.description.c_str(), d, verdict.c_str(),
                                        got && got->counter ? static_cast<int>(*got->counter) : -1,
                                        got && got->timeMs ? static_cast<int>(*got->timeMs) : -1,
                                        got && got->fpsTenths ? static_cast<int>(*got->fpsTenths) : -1,
                                        got ? got->warning : -1, truth.frame.counter, truth.frame.timeMs,
                                        truth.frame.fpsTenths, truth.frame.warning);
                        }
                    }
                    if (generated.displays.size() == 2) {
                        ++pairs;
                        pairsExact += allExact ? 1 : 0;
                    }
                }
            }
        }
    }
    std::printf("pictures %d, displays %d (%d exposed across two frames)\n", pictures, displays, blended);
    std::printf("readable displays %d: read exactly %d (%.2f%%), refused %d\n", readable, exact,
                readable > 0 ? 100.0 * exact / readable : 0.0, refused);
    std::printf("blended displays %d: the two frames named %d, refused or marked blended %d, read as one of the two "
                "frames %d\n",
                blended, blendPaired, blendRefused, blendAsOne);
    std::printf("wrong numbers stated: %d\n", wrong);
    std::printf("pictures with two displays %d: both read exactly (lag exact) %d\n", pairs, pairsExact);
    std::printf("reading time: %.1f ms a picture on average\n", 1000.0 * seconds / pictures);
    return wrong == 0 ? 0 : 1;
}

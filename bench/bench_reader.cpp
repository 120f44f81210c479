// ostrivan-read's speed on 1080p input: one photo of two displays read (decoded beforehand, and
// from its file), and a 1080p 60 fps video of such pictures read frame by frame, decoding
// included; the video's rate is reported as frames per second against the 60 of real time.
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

#include "reader/picture_source.h"
#include "reader/read_displays.h"

namespace {

const std::string kPhoto = std::string(OSTRIVAN_SOURCE_DIR) + "/docs/pictures/reader-example.jpg";
constexpr int kVideoFrames = 60;

cv::Mat Photo() {
    static const cv::Mat photo = cv::imread(kPhoto, cv::IMREAD_COLOR);
    return photo;
}

// A second of 1080p video at 60 fps: the photo drifting by a pixel a frame, as a hand-held
// camera does. Written once per process.
const std::string& Video() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "ostrivan-bench-reader.avi").string();
        cv::VideoWriter writer(file, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 60.0, Photo().size());
        for (int k = 0; k < kVideoFrames; ++k) {
            cv::Mat moved;
            const cv::Matx23d shift(1, 0, k % 7 - 3, 0, 1, k % 5 - 2);
            cv::warpAffine(Photo(), moved, cv::Mat(shift), Photo().size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            writer.write(moved);
        }
        return file;
    }();
    return path;
}

bool CheckPhoto(benchmark::State& state) {
    if (Photo().empty()) {
        state.SkipWithError(("cannot read " + kPhoto).c_str());
        return false;
    }
    return true;
}

void ReadPhoto(benchmark::State& state) {
    if (!CheckPhoto(state)) {
        return;
    }
    const cv::Mat photo = Photo();
    int read = 0;
    for (auto _ : state) {
        const auto displays = reader::ReadDisplays(photo);
        benchmark::DoNotOptimize(displays.data());
        read = static_cast<int>(displays.size());
    }
    state.counters["displays"] = read;
}
BENCHMARK(ReadPhoto)->Name("reader/photo_1080p")->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadPhotoFile(benchmark::State& state) {
    if (!CheckPhoto(state)) {
        return;
    }
    for (auto _ : state) {
        reader::ReadPictures(kPhoto, [](int, bool, const cv::Mat& picture) {
            benchmark::DoNotOptimize(reader::ReadDisplays(picture).data());
            return true;
        });
    }
}
BENCHMARK(ReadPhotoFile)->Name("reader/photo_1080p_from_file")->Unit(benchmark::kMillisecond)->UseRealTime();

void ReadVideo(benchmark::State& state) {
    if (!CheckPhoto(state)) {
        return;
    }
    const std::string& video = Video();
    long frames = 0;
    for (auto _ : state) {
        reader::ReadPictures(video, [&](int, bool, const cv::Mat& picture) {
            benchmark::DoNotOptimize(reader::ReadDisplays(picture).data());
            ++frames;
            return true;
        });
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadVideo)->Name("reader/video_1080p60_one_second")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

// ostrivan-read's speed on 1080p input: one photo of two displays read (decoded beforehand, and
// from its file), and a 1080p 60 fps video of such pictures read as the program reads it,
// decoding included; the video's rate is reported as frames per second against the 60 of real
// time. The video is also read on one thread, frame by frame, followed and searched in full, to
// show what following the screens and the other cores each bring. CPU time is the whole
// process's, every thread's.
#include <benchmark/benchmark.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "reader/memory_reuse.h"
#include "reader/picture_source.h"
#include "reader/read_displays.h"
#include "reader/read_files.h"
#include "reader/screen_tracker.h"
#include "reader/template_match.h"

namespace {

const std::string kPhoto = std::string(OSTRIVAN_SOURCE_DIR) + "/docs/pictures/reader-example.jpg";
constexpr int kVideoFrames = 60;

cv::Mat Photo() {
    static const cv::Mat photo = cv::imread(kPhoto, cv::IMREAD_COLOR);
    return photo;
}

// A second of 1080p video at 60 fps: the photo drifting by a pixel a frame, as a hand-held
// camera does. Written once per process, under a name of its own (benchmarks of other worktrees
// may run at the same time), and removed at the end.
struct VideoFile {
    std::string path;
    VideoFile() {
        // Appended rather than joined with operator+, which GCC 12 misreads at -O3 (-Wrestrict).
        std::string name = "ostrivan-bench-reader-";
        name.append(std::to_string(::getpid())).append(".avi");
        path = (std::filesystem::temp_directory_path() / name).string();
        cv::VideoWriter writer(path, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 60.0, Photo().size());
        for (int k = 0; k < kVideoFrames; ++k) {
            cv::Mat moved;
            const cv::Matx23d shift(1, 0, k % 7 - 3, 0, 1, k % 5 - 2);
            cv::warpAffine(Photo(), moved, cv::Mat(shift), Photo().size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
            writer.write(moved);
        }
    }
    ~VideoFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::string& Video() {
    static const VideoFile video;
    return video.path;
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
BENCHMARK(ReadPhoto)->Name("reader/photo_1080p")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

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
BENCHMARK(ReadPhotoFile)->Name("reader/photo_1080p_from_file")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One glyph matched in one cell, as the reading does for every digit of every line: a digit of
// 14 x 22 samples within the wide window that finds the line (range 0) and the narrow one that
// reads the cell (range 1); direct, and through OpenCV's matchTemplate, which it replaced.
template <reader::TemplateMatch (*Match)(const cv::Mat&, const cv::Mat&, const cv::Rect&)>
void MatchGlyph(benchmark::State& state) {
    cv::Mat line(50, 300, CV_32F), glyph(22, 14, CV_32F);
    cv::randu(line, 0.0, 1.0);
    cv::GaussianBlur(line, line, cv::Size(0, 0), 1.2);
    line(cv::Rect(100, 14, 14, 22)).copyTo(glyph);
    const int wideX = state.range(0) == 0 ? 6 : 2, wideY = state.range(0) == 0 ? 7 : 2;
    const cv::Rect window(100 - wideX, 14 - wideY, glyph.cols + 2 * wideX, glyph.rows + 2 * wideY);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Match(line, glyph, window));
    }
}
BENCHMARK_TEMPLATE(MatchGlyph, reader::BestMatch)->Name("reader/glyph_match/direct")->ArgName("narrow")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(MatchGlyph, reader::BestMatchByOpenCV)->Name("reader/glyph_match/opencv")->ArgName("narrow")->Arg(0)->Arg(1);

// As ostrivan-read reads it: decoded here while the pictures are read on every core, each
// picture's screens followed from where they were.
void ReadVideo(benchmark::State& state) {
    if (!CheckPhoto(state)) {
        return;
    }
    const std::vector<std::string> files = {Video()};
    long frames = 0;
    reader::FilesRead read;
    for (auto _ : state) {
        read = reader::ReadFiles(
            files, reader::ReadingLanes(), reader::Options{},
            [&](const std::string&, const reader::PictureReading& picture) {
                benchmark::DoNotOptimize(picture.displays.data());
                ++frames;
            },
            [](const std::string&, const std::string&) {});
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["tracked"] = read.tracked;
    state.counters["lanes"] = reader::ReadingLanes();
}
BENCHMARK(ReadVideo)->Name("reader/video_1080p60_one_second")->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// On this thread alone: each frame decoded and then read, followed (`tracked`) or searched in
// full.
void ReadVideoOneThread(benchmark::State& state) {
    if (!CheckPhoto(state)) {
        return;
    }
    const bool tracked = state.range(0) != 0;
    long frames = 0;
    for (auto _ : state) {
        reader::ScreenTracker tracker;
        reader::ReadPictures(Video(), [&](int, bool, const cv::Mat& picture) {
            benchmark::DoNotOptimize((tracked ? tracker.Read(picture) : reader::ReadDisplays(picture)).data());
            ++frames;
            return true;
        });
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(ReadVideoOneThread)
    ->Name("reader/video_1080p60_one_second_one_thread")
    ->ArgName("tracked")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    reader::KeepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// make_reader_example OUT.jpg: the README's example photo, made the way the tests make theirs:
// two displays in horizontal span showing the clock, the right one two frames behind, seen
// at an angle by a 1920 x 1080 camera that blurs a little, adds noise and compresses.
#include <opencv2/imgcodecs.hpp>

#include <cstdio>

#include "tests/reader/captured_runs.h"
#include "tests/reader/scene_maker.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_reader_example OUT.jpg\n");
        return 2;
    }
    const scene::CapturedRun run = scene::CaptureRun(scene::Layout::HorizontalSpan, {84, 86});
    if (!run.error.empty()) {
        std::fprintf(stderr, "make_reader_example: %s\n", run.error.c_str());
        return 1;
    }
    std::vector<scene::Display> displays(2);
    for (int d = 0; d < 2; ++d) {
        displays[static_cast<std::size_t>(d)].content = run.DisplayPicture(d == 0 ? 86 : 84, d);
        displays[static_cast<std::size_t>(d)].apparentWidth = 820;
        displays[static_cast<std::size_t>(d)].centre = {d == 0 ? 0.27 : 0.73, 0.5};
        displays[static_cast<std::size_t>(d)].yaw = d == 0 ? 12 : -14;
        displays[static_cast<std::size_t>(d)].pitch = 6;
        displays[static_cast<std::size_t>(d)].roll = d == 0 ? -3 : 4;
    }
    scene::Camera camera;
    camera.size = {1920, 1080};
    camera.seed = 7;
    camera.blurSigma = 0.6;
    camera.noiseSigma = 2.5;
    camera.exposure = 0.9;
    const cv::Mat picture = scene::MakeScene(displays, camera);
    if (!cv::imwrite(argv[1], picture, {cv::IMWRITE_JPEG_QUALITY, 80})) {
        std::fprintf(stderr, "make_reader_example: %s cannot be written\n", argv[1]);
        return 3;
    }
    return 0;
}

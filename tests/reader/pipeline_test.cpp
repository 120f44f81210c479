// Reading a video as the program does (decoded on one thread, read on others, the screens
// followed from frame to frame) gives the very records its pictures give read one at a time,
// in picture order, with every file's error after its own pictures.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <filesystem>
#include <ostream>
#include <sstream>

#include "reader/picture_source.h"
#include "reader/read_files.h"
#include "tests/reader/captured_runs.h"
#include "tests/reader/scene_maker.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Every field a report shows of one picture.
std::string Record(const std::vector<reader::DisplayReading>& displays) {
    std::ostringstream out;
    for (const auto& d : displays) {
        out << d.position << ' ' << reader::StatusName(d.status) << ' ' << reader::PatternName(d.pattern) << ' '
            << d.counter.value_or(0) << ' ' << d.timeMs.value_or(0) << ' ' << d.fpsTenths.value_or(0) << ' ' << d.warning
            << ' ' << d.blendedFirst.value_or(0) << " [" << d.reason << "]; ";
    }
    return out.str();
}

class ReadingVideos : public test_support::TempFolderTest {
protected:
    static std::vector<std::string> ReadAlone(const std::string& path) {
        std::vector<std::string> records;
        reader::ReadPictures(path, [&](int, bool, const cv::Mat& picture) {
            records.push_back(Record(reader::ReadDisplays(picture)));
            return true;
        });
        return records;
    }
};

constexpr int kFirst = 40;  // the left display's first frame: the clock, with a rate
constexpr int kBehind = 2;  // the right display shows the frame this many before

struct VideoCase {
    const char* name;
    cv::Size displaySize;
    int pictures;
    int blended;  // the picture where the right display is seen across two frames, or -1
    int swing;    // the picture from which the camera points elsewhere, or -1
};

void PrintTo(const VideoCase& c, std::ostream* out) { *out << c.name; }

class VideoReadings : public ReadingVideos, public testing::WithParamInterface<VideoCase> {};

TEST_P(VideoReadings, SameRecordsAsEachPictureReadAlone) {
    const VideoCase& c = GetParam();
    std::vector<int> frames;
    for (int f = kFirst - kBehind; f <= kFirst + c.pictures; ++f) {
        frames.push_back(f);
    }
    const scene::CapturedRun run = scene::CaptureRun(scene::Layout::Clone, frames, c.displaySize);
    ASSERT_TRUE(run.error.empty()) << run.error;

    // Two displays side by side, the camera drifting a little every frame as a hand-held one does.
    const std::string video = Path("two-displays.avi");
    scene::Camera camera;
    camera.blurSigma = 0.6;
    camera.noiseSigma = 2.0;
    camera.size = cv::Size(1920, 1080);
    cv::VideoWriter writer(video, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 60.0, camera.size);
    ASSERT_TRUE(writer.isOpened());
    for (int k = 0; k < c.pictures; ++k) {
        const double drift = 0.001 * (k % 5), swing = c.swing >= 0 && k >= c.swing ? 0.06 : 0.0;
        std::vector<scene::Display> displays(2);
        for (int d = 0; d < 2; ++d) {
            displays[d].content = run.DisplayPicture(kFirst + k - d * kBehind, 0);
            displays[d].apparentWidth = 760;
            displays[d].centre = {(d == 0 ? 0.27 : 0.73) + drift, 0.5 - drift / 2 + swing};
            displays[d].yaw = d == 0 ? -12 : 10;
        }
        if (k == c.blended) {
            displays[1].content = scene::Blend(displays[1].content, run.DisplayPicture(kFirst + k - kBehind + 1, 0), 0.5);
        }
        writer.write(scene::MakeScene(displays, camera));
    }
    writer.release();

    const std::vector<std::string> alone = ReadAlone(video);
    ASSERT_EQ(alone.size(), static_cast<std::size_t>(c.pictures));
    // The pictures read, so that the comparison below is between readings, not refusals.
    for (int k = 0; k < c.pictures; ++k) {
        const std::string& record = alone[static_cast<std::size_t>(k)];
        if (k == c.blended) {
            EXPECT_NE(record.find("right blended"), std::string::npos) << record;
            continue;
        }
        const std::string left = "left read clock " + std::to_string(scene::TruthOf(kFirst + k).counter) + " ";
        const std::string right = "right read clock " + std::to_string(scene::TruthOf(kFirst + k - kBehind).counter) + " ";
        EXPECT_EQ(record.rfind(left, 0), 0u) << k << ": " << record;
        EXPECT_NE(record.find(right), std::string::npos) << k << ": " << record;
    }

    // One lane reads every frame after the one before; more lanes each follow their own share.
    for (const int lanes : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(lanes) + " lanes");
        std::vector<std::string> together;
        const reader::FilesRead read = reader::ReadFiles(
            {video}, lanes, reader::Options{},
            [&](const std::string&, const reader::PictureReading& picture) {
                EXPECT_EQ(picture.index, static_cast<int>(together.size()));
                together.push_back(Record(picture.displays));
            },
            [](const std::string&, const std::string& error) { EXPECT_EQ(error, ""); });
        EXPECT_EQ(together, alone);
        EXPECT_EQ(read.tracked + read.searched, c.pictures);
        // Every frame followed but the first of each lane, the blended one and the next in its
        // lane, and the first of each lane after the swing.
        const int searched = lanes + (c.blended >= 0 ? 2 : 0) + (c.swing >= 0 ? lanes : 0);
        EXPECT_LE(read.searched, searched);
    }
}

INSTANTIATE_TEST_SUITE_P(Videos, VideoReadings,
                         testing::Values(VideoCase{"BlendedFrameAndCameraSwing", {1024, 768}, 14, 5, 9},
                                         // Its proportions are tried at 1920x1080 first: followed, it
                                         // is read at its own size first.
                                         VideoCase{"DisplaySizeTriedSecond", {1280, 720}, 6, -1, -1}),
                         [](const testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.name); });

// Pictures come back in the order of the files and frames however long each takes to read (a
// large scene first, tiny frames after it), and each file's error after its own pictures.
TEST_F(ReadingVideos, PicturesAndErrorsKeepTheFilesOrder) {
    scene::Display display;
    display.content = cv::Mat(768, 1024, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::imwrite(Path("scene.png"), scene::MakeScene({display}, scene::Camera{}));
    cv::imwrite(Path("small.png"), cv::Mat(30, 40, CV_8UC3, cv::Scalar(0, 90, 0)));
    cv::VideoWriter writer(Path("clip.avi"), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 30.0, cv::Size(64, 48));
    ASSERT_TRUE(writer.isOpened());
    for (int k = 0; k < 7; ++k) {
        writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar(k * 30, 0, 0)));
    }
    writer.release();

    const std::vector<std::string> files = {Path("scene.png"), Path("clip.avi"), Path("missing.png"), Path("small.png"),
                                            Path("clip.avi")};
    std::vector<std::string> seen;
    reader::ReadFiles(
        files, 3, reader::Options{},
        [&](const std::string& file, const reader::PictureReading& picture) {
            seen.push_back(fs::path(file).filename().string() + " " + std::to_string(picture.index) +
                           (picture.video ? " video" : " photo"));
        },
        [&](const std::string& file, const std::string& error) {
            seen.push_back(fs::path(file).filename().string() + (error.empty() ? " done" : " failed"));
        });
    std::vector<std::string> expected = {"scene.png 0 photo", "scene.png done"};
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 7; ++k) {
            expected.push_back("clip.avi " + std::to_string(k) + " video");
        }
        expected.push_back("clip.avi done");
        if (pass == 0) {
            expected.insert(expected.end(), {"missing.png failed", "small.png 0 photo", "small.png done"});
        }
    }
    EXPECT_EQ(seen, expected);
}

}  // namespace

// Videos decoded by the reader's own FFmpeg plugin against OpenCV's capture, which it replaced:
// every frame the same byte for byte, so every reading the same, on clips of the codecs and
// colour formats cameras and phones write (H.264 in 4:2:0, 4:4:4 and 10 bits, H.265, VP9, MJPEG,
// MPEG-4, GIF), at sizes that are not whole coding blocks, and recorded sideways. And what each
// kind of file loads: a video neither OpenCV's image codecs nor its video module.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <random>
#include <string>
#include <vector>

#include "reader/picture_source.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

class VideoDecoder : public test_support::TempFolderTest {
protected:
    // Encodes `frames` seeded random pictures of `size` with ffmpeg's `encoding` arguments into
    // `name`; noise with a flat block, so colour changes at every pixel as well as nowhere.
    void MakeClip(const std::string& name, cv::Size size, const std::vector<std::string>& encoding,
                  int frames = 4) const {
        std::mt19937 random(static_cast<unsigned>(size.area()));
        std::string raw;
        for (int k = 0; k < frames; ++k) {
            cv::Mat picture(size, CV_8UC3);
            cv::randu(picture, 0, 256);
            picture(cv::Rect(k, k, size.width / 3, size.height / 3)).setTo(cv::Scalar(random() % 256, 90, 200));
            raw.append(reinterpret_cast<const char*>(picture.data), picture.total() * picture.elemSize());
        }
        Write(name + ".bgr", raw);
        Ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgr24", "-s", std::to_string(size.width) + "x" + std::to_string(size.height),
                "-r", "30", "-i", Path(name + ".bgr")},
               encoding, name);
    }

    void Ffmpeg(std::vector<std::string> input, const std::vector<std::string>& output, const std::string& name) const {
        ostrivan_test::RunOptions options;
        options.program = "/usr/bin/env";
        options.arguments = {"ffmpeg", "-loglevel", "error", "-y"};
        options.arguments.insert(options.arguments.end(), input.begin(), input.end());
        options.arguments.insert(options.arguments.end(), output.begin(), output.end());
        options.arguments.push_back(Path(name));
        const ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
        ASSERT_TRUE(run.started) << run.error;
        ASSERT_EQ(run.exitCode, 0) << run.standardError;
    }

    // What the program's dynamic loader reports loading for one file.
    std::string Loaded(const std::string& name) const { return ostrivan_test::LoaderReport(OSTRIVAN_READ_BINARY, Path(name)); }
};

TEST_F(VideoDecoder, EveryFrameIsOpenCvsCaptureByteForByte) {
    const std::vector<std::string> h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};
    const struct {
        std::string name;
        cv::Size size;
        std::vector<std::string> encoding;
    } clips[] = {
        // 4:2:0 as phones record it; 200 x 120 is coded as 208 x 128.
        {"h264.mp4", {200, 120}, h264},
        // Ten bits: converted by swscale's general path, which reaches past the last row; wrong in
        // the bottom rows unless the rows the codec decoded below the picture are converted too.
        {"h264-10bit.mp4", {160, 90}, {"-c:v", "libx264", "-pix_fmt", "yuv420p10le"}},
        {"h264-444.mkv", {101, 57}, {"-c:v", "libx264", "-pix_fmt", "yuv444p"}},
        {"h265.mp4", {128, 72}, {"-c:v", "libx265", "-pix_fmt", "yuv420p", "-x265-params", "log-level=none"}},
        {"vp9.webm", {96, 64}, {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p"}},
        {"mjpeg.avi", {101, 57}, {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p"}},
        {"mpeg4.avi", {101, 57}, {"-c:v", "mpeg4", "-pix_fmt", "yuv420p"}},
        // Converted by swscale's vector code, coded as 112 x 64: wrong pixels unless each row
        // the conversion writes has room for whole groups of pixels.
        {"mpeg4-even.avi", {100, 56}, {"-c:v", "mpeg4", "-pix_fmt", "yuv420p"}},
        {"animation.gif", {64, 48}, {}},
    };
    std::vector<std::string> names;
    for (const auto& clip : clips) {
        MakeClip(clip.name, clip.size, clip.encoding);
        names.push_back(clip.name);
    }
    // Recorded sideways and upside down: the file says how to turn the frames upright.
    for (const std::string turn : {"90", "180", "270"}) {
        Ffmpeg({"-i", Path("h264.mp4")}, {"-c", "copy", "-metadata:s:v:0", "rotate=" + turn}, "turned-" + turn + ".mp4");
        names.push_back("turned-" + turn + ".mp4");
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<cv::Mat> oracle;
        cv::VideoCapture capture(Path(name), cv::CAP_FFMPEG);
        for (cv::Mat frame; capture.read(frame);) {
            oracle.push_back(frame.clone());
        }
        ASSERT_EQ(oracle.size(), 4u);
        // Kept as handed over: each frame has a buffer of its own, never written again.
        std::vector<cv::Mat> decoded;
        const reader::SourceResult result = reader::ReadPictures(Path(name), [&](int index, bool video, const cv::Mat& frame) {
            EXPECT_TRUE(video);
            EXPECT_EQ(index, static_cast<int>(decoded.size()));
            decoded.push_back(frame);
            return true;
        });
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.pictures, 4);
        ASSERT_EQ(decoded.size(), oracle.size());
        for (std::size_t k = 0; k < decoded.size(); ++k) {
            ASSERT_EQ(decoded[k].type(), CV_8UC3);
            ASSERT_EQ(decoded[k].size(), oracle[k].size()) << "frame " << k;
            EXPECT_EQ(cv::norm(decoded[k], oracle[k], cv::NORM_INF), 0.0) << "frame " << k;
        }
    }
}

// A still picture in a format only FFmpeg knows is still read, as the one frame of a video, and
// the sink can stop a video early.
TEST_F(VideoDecoder, PicturesOnlyFfmpegKnowsAndAnEarlyStop) {
    MakeClip("picture.pcx", {33, 21}, {"-frames:v", "1", "-c:v", "pcx"}, 1);
    int pictures = 0;
    reader::SourceResult result = reader::ReadPictures(Path("picture.pcx"), [&](int, bool, const cv::Mat& frame) {
        EXPECT_EQ(frame.size(), cv::Size(33, 21));
        ++pictures;
        return true;
    });
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(pictures, 1);

    MakeClip("long.mp4", {64, 48}, {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, 12);
    pictures = 0;
    result = reader::ReadPictures(Path("long.mp4"), [&](int, bool, const cv::Mat&) { return ++pictures < 3; });
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(pictures, 3);
}

// A video loads FFmpeg through the video plugin and neither OpenCV's image codecs (with GDAL and
// a hundred more behind them) nor its video module; a BMP photo loads the picture plugin.
TEST_F(VideoDecoder, EachKindOfFileLoadsOnlyItsOwnDecoders) {
    MakeClip("clip.mp4", {64, 48}, {"-c:v", "libx264", "-pix_fmt", "yuv420p"}, 2);
    const std::string video = Loaded("clip.mp4");
    EXPECT_NE(video.find("ostrivan-read-media.so"), std::string::npos) << "no loader report";
    EXPECT_NE(video.find("file=libavcodec"), std::string::npos);
    for (const char* library : {"ostrivan-read-images", "libopencv_imgcodecs", "libopencv_videoio", "libgdal"}) {
        EXPECT_EQ(video.find(std::string("file=") + library), std::string::npos) << library;
    }
    ASSERT_TRUE(cv::imwrite(Path("photo.bmp"), cv::Mat(20, 30, CV_8UC3, cv::Scalar(1, 2, 3))));
    EXPECT_NE(Loaded("photo.bmp").find("ostrivan-read-images.so"), std::string::npos);
}

}  // namespace

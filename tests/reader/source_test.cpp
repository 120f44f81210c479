// Files as the reader meets them: photos, videos, and every kind of bad file, each refused
// with a reason while the other files are still read; and the program's exit codes.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <filesystem>
#include <fstream>

#include "reader/picture_source.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

class SourceFiles : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ostrivan-read-test-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string PngBytes() const {
        std::vector<uchar> bytes;
        cv::imencode(".png", cv::Mat(40, 60, CV_8UC3, cv::Scalar(10, 200, 30)), bytes);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    fs::path folder_;
};

TEST_F(SourceFiles, BadFilesAreRefusedWithTheReason) {
    const std::string png = PngBytes();
    Write("empty.png", "");
    Write("truncated.png", png.substr(0, png.size() / 2));
    Write("garbage.mp4", std::string(5000, '\x5a'));
    Write("text.jpg", "not a picture at all\n");
    fs::create_directories(Path("folder"));
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {"missing.png", "No such file"}, {"empty.png", "empty"},           {"truncated.png", "cannot be decoded"},
        {"garbage.mp4", "decoded"},      {"text.jpg", "decoded"},          {"folder", "folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int seen = 0;
        const reader::SourceResult result = reader::ReadPictures(Path(c.name), [&](int, bool, const cv::Mat&) {
            ++seen;
            return true;
        });
        EXPECT_EQ(seen, 0);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
}

TEST_F(SourceFiles, PhotoIsOnePictureAndVideoOnePerFrame) {
    Write("photo.png", PngBytes());
    int pictures = 0;
    EXPECT_TRUE(reader::ReadPictures(Path("photo.png"), [&](int index, bool video, const cv::Mat& m) {
                    EXPECT_FALSE(video);
                    EXPECT_EQ(index, pictures++);
                    EXPECT_EQ(m.size(), cv::Size(60, 40));
                    return true;
                }).error.empty());
    EXPECT_EQ(pictures, 1);

    cv::VideoWriter writer(Path("clip.avi"), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 60.0, cv::Size(64, 48));
    ASSERT_TRUE(writer.isOpened());
    for (int k = 0; k < 5; ++k) {
        writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar(k * 40, 0, 0)));
    }
    writer.release();
    pictures = 0;
    const reader::SourceResult result = reader::ReadPictures(Path("clip.avi"), [&](int index, bool video, const cv::Mat&) {
        EXPECT_TRUE(video);
        EXPECT_EQ(index, pictures++);
        return true;
    });
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(pictures, 5);
    EXPECT_EQ(result.pictures, 5);
}

// One line on standard error per bad file, naming it; exit 1 only when nothing could be read,
// 2 for a bad option.
TEST_F(SourceFiles, ProgramNamesBadFilesAndExitsByWhatWasRead) {
    Write("blank.png", PngBytes());
    ostrivan_test::RunOptions options;
    options.program = OSTRIVAN_READ_BINARY;
    options.arguments = {Path("missing.png"), Path("blank.png")};
    const ostrivan_test::ProgramRun nothing = ostrivan_test::RunProgram(options);
    ASSERT_TRUE(nothing.started) << nothing.error;
    EXPECT_EQ(nothing.exitCode, 1);
    const auto errors = ostrivan_test::Lines(nothing.standardError);
    ASSERT_EQ(errors.size(), 1u) << nothing.standardError;
    EXPECT_NE(errors[0].find("missing.png"), std::string::npos);
    EXPECT_NE(nothing.standardOutput.find("blank.png: no display found"), std::string::npos) << nothing.standardOutput;

    options.arguments = {"--no-such-option", Path("blank.png")};
    EXPECT_EQ(ostrivan_test::RunProgram(options).exitCode, 2);
    options.arguments = {};
    EXPECT_EQ(ostrivan_test::RunProgram(options).exitCode, 2);
}

}  // namespace

// Files as the reader meets them: photos, videos, and every kind of bad file, each refused
// with a reason while the other files are still read; and the program's exit codes.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <fstream>

#include "reader/picture_source.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using ostrivan_test::ReadFile;

class SourceFiles : public test_support::TempFolderTest {
protected:
    std::string PngBytes() const {
        std::vector<uchar> bytes;
        cv::imencode(".png", cv::Mat(40, 60, CV_8UC3, cv::Scalar(10, 200, 30)), bytes);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(SourceFiles, BadFilesAreRefusedWithTheReason) {
    const std::string png = PngBytes();
    Write("empty.png", "");
    Write("truncated.png", png.substr(0, png.size() / 2));
    std::vector<uchar> jpegBytes;
    cv::imencode(".jpg", cv::Mat(40, 60, CV_8UC3, cv::Scalar(10, 200, 30)), jpegBytes);
    Write("truncated.jpg", std::string(jpegBytes.begin(), jpegBytes.end() - 40));
    Write("garbage.mp4", std::string(5000, '\x5a'));
    Write("text.jpg", "not a picture at all\n");
    Write("text.png", "not a picture at all\n");
    // A small file whose header claims 30000 x 30000 pixels: refused before any decoder runs.
    std::string huge = png;
    const unsigned char size[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
    huge.replace(16, 8, reinterpret_cast<const char*>(size), 8);
    Write("huge.png", huge);
    // The other formats' headers are checked the same way, before OpenCV's codecs see them.
    std::vector<uchar> bmp;
    cv::imencode(".bmp", cv::Mat(40, 60, CV_8UC3, cv::Scalar(10, 200, 30)), bmp);
    std::string hugeBmp(bmp.begin(), bmp.end());
    const unsigned char bmpSize[8] = {0x20, 0x4E, 0, 0, 0xE0, 0xB1, 0xFF, 0xFF};  // 20000 x -20000 (top-down)
    hugeBmp.replace(18, 8, reinterpret_cast<const char*>(bmpSize), 8);
    Write("huge.bmp", hugeBmp);
    Write("huge.ppm", "P6\n# a comment\n20000 20000\n255\n" + std::string(64, '\x7f'));
    const unsigned char tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0,  //
                                  0, 1, 4, 0, 1, 0, 0, 0, 0x30, 0x75, 0, 0,  // ImageWidth LONG 30000
                                  1, 1, 3, 0, 1, 0, 0, 0, 0x30, 0x75, 0, 0,  // ImageLength SHORT 30000
                                  0, 0, 0, 0};
    Write("huge.tiff", std::string(reinterpret_cast<const char*>(tiff), sizeof tiff));
    Write("text.bmp", "not a picture at all\n");
    Write("text.tif", "not a picture at all\n");
    Write("cut.bmp", std::string(bmp.begin(), bmp.begin() + static_cast<long>(bmp.size() / 2)));
    fs::create_directories(Path("folder"));
    ASSERT_EQ(mkfifo(Path("fifo.png").c_str(), 0600), 0);  // no writer: opening it would block
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {Path("missing.png"), "No such file"},
        {Path("empty.png"), "empty"},
        {Path("truncated.png"), "picture cannot be decoded (truncated: its data end early)"},
        {Path("truncated.jpg"), "picture cannot be decoded (truncated: its data end early)"},
        {Path("garbage.mp4"), "decoded"},
        {Path("text.jpg"), "is named as a JPEG picture but does not hold one"},
        {Path("text.png"), "is named as a PNG picture but does not hold one"},
        {Path("huge.png"), "is a picture of 30000x30000 pixels, over the limit of 100 megapixels"},
        {Path("huge.bmp"), "is a picture of 20000x20000 pixels, over the limit of 100 megapixels"},
        {Path("huge.ppm"), "is a picture of 20000x20000 pixels, over the limit of 100 megapixels"},
        {Path("huge.tiff"), "is a picture of 30000x30000 pixels, over the limit of 100 megapixels"},
        {Path("text.bmp"), "is named as a BMP picture but does not hold one"},
        {Path("text.tif"), "is named as a TIFF picture but does not hold one"},
        {Path("cut.bmp"), "picture cannot be decoded"},
        {Path("folder"), "folder"},
        {Path("fifo.png"), "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int seen = 0;
        const reader::SourceResult result = reader::ReadPictures(c.path, [&](int, bool, const cv::Mat&) {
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

    // Damaged files: our one line each, naming the file; nothing of the decoders' own.
    const std::string png = PngBytes();
    Write("garbage.mp4", std::string(5000, '\x5a'));
    Write("cut.png", png.substr(0, png.size() - 30));
    Write("text.png", "not a picture\n");
    std::vector<uchar> bmp;
    cv::imencode(".bmp", cv::Mat(40, 60, CV_8UC3, cv::Scalar(10, 200, 30)), bmp);
    Write("cut.bmp", std::string(bmp.begin(), bmp.begin() + 100));
    Write("text.bmp", "not a picture\n");
    options.arguments = {Path("garbage.mp4"), Path("cut.png"), Path("text.png"), Path("cut.bmp"), Path("text.bmp")};
    const ostrivan_test::ProgramRun damaged = ostrivan_test::RunProgram(options);
    EXPECT_EQ(damaged.exitCode, 1);
    const auto lines = ostrivan_test::Lines(damaged.standardError);
    ASSERT_EQ(lines.size(), 5u) << damaged.standardError;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("ostrivan-read: " + options.arguments[i] + ": ", 0), 0u) << lines[i];
    }

    options.arguments = {"--no-such-option", Path("blank.png")};
    EXPECT_EQ(ostrivan_test::RunProgram(options).exitCode, 2);
    options.arguments = {};
    EXPECT_EQ(ostrivan_test::RunProgram(options).exitCode, 2);
}

// A plot that could not be written is known before any picture is read: refused at once with its
// reason and exit 2, not after minutes of reading.
TEST_F(SourceFiles, PlotPathsAndOptionsAreCheckedFirst) {
    Write("blank.png", PngBytes());
    fs::create_directories(Path("folder"));
    fs::create_symlink(Path("blank.png"), Path("link.png"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--plot", "", Path("blank.png")}, "ostrivan-read: --plot needs a file name (see ostrivan-read --help)"},
        {{"--plot", Path("no/such/lag.png"), Path("blank.png")},
         "ostrivan-read: --plot '" + Path("no/such/lag.png") + "': No such file or directory"},
        {{"--plot", Path("folder"), Path("blank.png")}, "ostrivan-read: --plot '" + Path("folder") + "': is a directory"},
        {{"--csv", "--json", Path("blank.png")}, "ostrivan-read: --csv and --json: choose one of them (see ostrivan-read --help)"},
        // Never over a file being read, however it is named; never a FIFO it would block on.
        {{"--plot", Path("blank.png"), Path("blank.png")}, "ostrivan-read: --plot '" + Path("blank.png") + "': is one of the files read"},
        {{"--plot", Path("link.png"), Path("blank.png")}, "ostrivan-read: --plot '" + Path("link.png") + "': is one of the files read"},
        {{"--plot", Path("fifo"), Path("blank.png")}, "ostrivan-read: --plot '" + Path("fifo") + "': is a FIFO, not a regular file"},
        {{}, "ostrivan-read: no FILE given (see ostrivan-read --help)"},
    };
    for (const auto& c : cases) {
        ostrivan_test::RunOptions options;
        options.program = OSTRIVAN_READ_BINARY;
        options.arguments = c.arguments;
        const ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
        EXPECT_EQ(run.exitCode, 2) << c.line;
        EXPECT_EQ(ostrivan_test::Lines(run.standardError), std::vector<std::string>{c.line});
        EXPECT_EQ(run.standardOutput, "") << c.line;
    }
    EXPECT_FALSE(fs::exists(Path("no")));
    EXPECT_EQ(ReadFile(Path("blank.png")), PngBytes());

    // Standard output appended to a photo being read.
    ostrivan_test::RunOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "\"$0\" --csv \"$1\" >>\"$1\"", OSTRIVAN_READ_BINARY, Path("blank.png")};
    const ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(ostrivan_test::Lines(run.standardError),
              std::vector<std::string>{"ostrivan-read: standard output is one of the files read; the report would overwrite it"});
    EXPECT_EQ(ReadFile(Path("blank.png")), PngBytes());

    // The plot over the report's own file, named as /dev/stdout.
    options.arguments = {"-c", "\"$0\" --plot /dev/stdout \"$1\" >report.txt", OSTRIVAN_READ_BINARY, Path("blank.png")};
    const ostrivan_test::ProgramRun intoReport = ostrivan_test::RunProgram(options);
    EXPECT_EQ(intoReport.exitCode, 2);
    EXPECT_EQ(ostrivan_test::Lines(intoReport.standardError),
              std::vector<std::string>{"ostrivan-read: --plot '/dev/stdout': is standard output, which carries the report"});
}

// What the program writes on standard output is its result: output that could not be written
// is an error (exit 3, one line), never a silent success. A name with a line break stays on one
// line in messages.
TEST_F(SourceFiles, OutputThatCannotBeWrittenIsAnError) {
    Write("blank.png", PngBytes());
    Write("two\nlines.png", PngBytes());
    const struct {
        std::string command;
        std::string line;
    } cases[] = {
        {"--csv \"$1\" >/dev/full", "ostrivan-read: standard output: No space left on device; the report was not written"},
        {"--help >/dev/full", "ostrivan-read: standard output: No space left on device; the help was not written"},
        {"--version >&-", "ostrivan-read: standard output: Bad file descriptor; the version was not written"},
    };
    for (const auto& c : cases) {
        ostrivan_test::RunOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c", "\"$0\" " + c.command, OSTRIVAN_READ_BINARY, Path("blank.png")};
        const ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
        EXPECT_EQ(run.exitCode, 3) << c.command;
        EXPECT_EQ(ostrivan_test::Lines(run.standardError), std::vector<std::string>{c.line});
    }
    ostrivan_test::RunOptions options;
    options.program = OSTRIVAN_READ_BINARY;
    options.arguments = {"--version"};
    ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "ostrivan-read 1.4.2009.215\n");
    options.arguments = {Path("two\nlines.png"), Path("missing\x1b[31m.png")};
    run = ostrivan_test::RunProgram(options);
    EXPECT_EQ(ostrivan_test::Lines(run.standardError),
              std::vector<std::string>{"ostrivan-read: " + Path("missing\\x1b[31m.png") + ": No such file or directory"});
}

// TERM while records are written: the program stops between two of them, ends the report as it
// ends after the last file (the JSON document closed with its summary), and ends by the signal as
// the caller asked. A file-size limit cuts the output back to its last whole record (exit 3).
TEST_F(SourceFiles, AStopSignalOrAFailedWriteNeverCutsARecord) {
    cv::VideoWriter writer(Path("long.avi"), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 60.0, cv::Size(320, 240));
    ASSERT_TRUE(writer.isOpened());
    for (int k = 0; k < 600; ++k) {
        writer.write(cv::Mat(240, 320, CV_8UC3, cv::Scalar(k % 200, 40, 90)));
    }
    writer.release();
    const auto readOut = [](const ostrivan_test::ProgramRun& run) {
        std::ifstream in(run.directory + "/out", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const std::string format : {"--csv", "--json"}) {
        ostrivan_test::RunOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c",
                             // The file exists before the reader starts, or the first count could
                             // fail and TERM arrive before any record was written.
                             ": >out; \"$0\" " + format + " \"$1\" >>out & pid=$!; "
                             "while [ \"$(wc -l <out)\" -lt 20 ] && kill -0 $pid 2>/dev/null; do sleep 0.05; done; "
                             "kill -TERM $pid; wait $pid",
                             OSTRIVAN_READ_BINARY, Path("long.avi")};
        const ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
        ASSERT_TRUE(run.started) << run.error;
        const std::string out = readOut(run);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n') << "the last record was cut";
        const std::vector<std::string> lines = ostrivan_test::Lines(out);
        if (format == "--csv") {
            for (const std::string& line : lines) {
                EXPECT_EQ(std::count(line.begin(), line.end(), ','), 12) << line;
            }
        } else {
            // Every record whole, then the summary and the document's end.
            ASSERT_GE(lines.size(), 4u);
            EXPECT_EQ(lines.front(), "{\"records\": [");
            for (std::size_t i = 1; i + 3 < lines.size(); ++i) {
                EXPECT_EQ(lines[i].rfind("  {\"file\": ", 0), 0u) << lines[i];
                EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "},") << lines[i];
            }
            EXPECT_EQ(lines[lines.size() - 3].substr(0, 2), "  ");
            EXPECT_EQ(lines[lines.size() - 2], "], \"errors\": [");
            EXPECT_EQ(lines.back().rfind("], \"summary\": {\"pictures\": ", 0), 0u) << lines.back();
            EXPECT_EQ(lines.back().substr(lines.back().size() - 2), "}}");
        }
        // Ended by TERM, unless it had read the whole video first.
        EXPECT_TRUE(run.exitCode == 128 + SIGTERM || run.exitCode == 1) << run.exitCode;

        // A limit of 2 KB on the file's size: the records that fit, each whole.
        options.arguments = {"-c", "ulimit -f 4; \"$0\" " + format + " \"$1\" >out", OSTRIVAN_READ_BINARY,
                             Path("long.avi")};
        const ostrivan_test::ProgramRun limited = ostrivan_test::RunProgram(options);
        EXPECT_EQ(limited.exitCode, 3) << limited.standardError;
        EXPECT_EQ(ostrivan_test::Lines(limited.standardError),
                  std::vector<std::string>{"ostrivan-read: standard output: File too large; the report was not written"});
        const std::string cut = readOut(limited);
        ASSERT_FALSE(cut.empty());
        EXPECT_LE(cut.size(), 2048u);
        EXPECT_EQ(cut.back(), format == "--csv" ? '\n' : '}') << "the last record was cut";
    }
}

}  // namespace

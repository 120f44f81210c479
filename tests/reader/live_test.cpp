// ostrivan-read --live on streams, as a camera's would come: a clip of two displays two frames
// apart, filmed from the tool's own frames and sent at its frame rate (ffmpeg -re) through a
// FIFO, standard input and TCP. Every frame the live reading did not skip reads exactly as the
// same clip read as a file; the frames read and skipped add up to the clip's.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/reader/camera_video.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kFirst = 30;         // the clock, before the run's stalls
constexpr int kCameraFrames = 36;  // 1.2 s at 30 fps
constexpr int kBehind = 2;         // the right display's lag in frames

struct Clip {
    std::unique_ptr<test_support::TempFolder> folder;
    std::string path, error;
};

// The clip, filmed once for the suite: 720p, 30 fps, H.264 in Matroska (a container that streams).
const Clip& TwoDisplayClip() {
    static const Clip clip = [] {
        Clip made;
        made.folder = std::make_unique<test_support::TempFolder>("ostrivan-live-test");
        made.path = made.folder->Path("clip.mkv");
        std::vector<int> frames;
        for (int k = kFirst - kBehind; k <= kFirst + 2 * kCameraFrames + 2; ++k) {
            frames.push_back(k);
        }
        const scene::CapturedRun run = scene::CaptureRun(scene::Layout::Clone, frames);
        if (!run.error.empty()) {
            made.error = run.error;
            return made;
        }
        scene::VideoShot shot = scene::PatternShot(0, kFirst, kCameraFrames, {"30 fps", 30.0, 1.0 / 500.0, 0.002, 23});
        shot.camera.size = {1280, 720};
        for (scene::Display& display : shot.displays) {
            display.apparentWidth *= 1280.0 / 1920.0;
        }
        shot.behind = {0, kBehind};
        made.error = scene::FilmVideo(run, shot, made.path).error;
        return made;
    }();
    return clip;
}

// The JSON records by picture, each without its "file" field (the file's name or the source).
std::map<int, std::vector<std::string>> Records(const std::string& json) {
    static const std::regex record(R"(\{"file": "[^"]*", ("picture": (\d+), .*\})(,?)$)");
    std::map<int, std::vector<std::string>> records;
    for (const std::string& line : ostrivan_test::Lines(json)) {
        std::smatch match;
        if (std::regex_search(line, match, record)) {
            records[std::stoi(match[2])].push_back(match[1]);
        }
    }
    return records;
}

long long Skipped(const std::string& json) {
    std::smatch match;
    static const std::regex skipped(R"("skipped": (\d+))");
    return std::regex_search(json, match, skipped) ? std::stoll(match[1]) : -1;
}

// A TCP port nothing listens on now.
int FreePort() {
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    close(probe);
    return port;
}

// Runs a shell script with the reader as $0, the clip as $1, a folder of its own as $2 and a free
// TCP port as $3.
ostrivan_test::ProgramRun RunShell(const std::string& script, const std::string& folder) {
    ostrivan_test::RunOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script, OSTRIVAN_READ_BINARY, TwoDisplayClip().path, folder,
                         std::to_string(FreePort())};
    options.timeoutSeconds = 60;
    return ostrivan_test::RunProgram(options);
}

// The feeder: the clip at its own frame rate, as Matroska, to standard output.
const std::string kFeed = "ffmpeg -nostdin -loglevel error -re -i \"$1\" -c copy -f matroska ";

TEST(LiveReading, StreamsReadAsTheFileForEveryFrameNotSkipped) {
    const Clip& clip = TwoDisplayClip();
    ASSERT_TRUE(clip.error.empty()) << clip.error;
    ostrivan_test::RunOptions offline;
    offline.program = OSTRIVAN_READ_BINARY;
    offline.arguments = {"--json", clip.path};
    const ostrivan_test::ProgramRun file = ostrivan_test::RunProgram(offline);
    ASSERT_EQ(file.exitCode, 0) << file.standardError;
    const auto expected = Records(file.standardOutput);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kCameraFrames));
    // The clip is worth comparing with: its displays read, two frames apart.
    EXPECT_NE(file.standardOutput.find("\"lag_frames\": 2"), std::string::npos) << file.standardOutput;

    const struct {
        const char* name;
        std::string script;
        bool realTime;  // false: the whole clip at once, faster than it can be read, so frames are skipped
    } kStreams[] = {
        {"FIFO", "mkfifo \"$2/f\" && (" + kFeed + "- > \"$2/f\" &) && \"$0\" --live \"$2/f\" --json", true},
        {"standard input", kFeed + "- | \"$0\" --live - --json", true},
        // The reader listens; the feeder tries until it is heard.
        {"TCP",
         "\"$0\" --live \"tcp://127.0.0.1:$3?listen\" --json & reader=$!; for k in $(seq 100); do " + kFeed +
             "\"tcp://127.0.0.1:$3\" 2>/dev/null && break; sleep 0.1; done; wait $reader",
         true},
        {"faster than real time", "cat \"$1\" | \"$0\" --live - --json", false},
    };
    for (const auto& stream : kStreams) {
        SCOPED_TRACE(stream.name);
        const test_support::TempFolder folder("ostrivan-live");
        const ostrivan_test::ProgramRun live = RunShell(stream.script, folder.Folder().string());
        ASSERT_EQ(live.exitCode, 0) << live.standardError;
        EXPECT_EQ(live.standardError, "");
        const auto records = Records(live.standardOutput);
        for (const auto& [picture, lines] : records) {
            ASSERT_EQ(expected.count(picture), 1u) << "picture " << picture;
            EXPECT_EQ(lines, expected.at(picture)) << "picture " << picture;
        }
        EXPECT_EQ(static_cast<long long>(records.size()) + Skipped(live.standardOutput), kCameraFrames)
            << live.standardOutput;
        // Enough frames read for the comparison to mean something, even on a loaded machine under
        // the sanitizers, where many are skipped.
        if (stream.realTime) {
            EXPECT_GE(records.size(), static_cast<std::size_t>(kCameraFrames / 6)) << "frames read";
        }
        EXPECT_NE(live.standardOutput.find("\"ci95\": ["), std::string::npos);
    }
}

// However the reading ends early, the JSON document is whole: the records, the summary with
// its interval and the skipped frames, and exit 0 for a run that read displays.
TEST(LiveReading, EndsWithAWholeReportOnStopSignalsAndLimits) {
    const Clip& clip = TwoDisplayClip();
    ASSERT_TRUE(clip.error.empty()) << clip.error;
    const std::string loopedFeed = "mkfifo \"$2/f\" && (ffmpeg -nostdin -loglevel error -re -stream_loop -1 -i \"$1\" "
                                   "-c copy -f matroska - > \"$2/f\" 2>/dev/null &) && ";
    // The signal comes once three pictures' records are out (the reader's start takes long under the
    // sanitizers); env gives the reader back the Ctrl-C a background job of a script ignores.
    const auto signalled = [&](const char* signal) {
        return loopedFeed + "env --default-signal=INT \"$0\" --live \"$2/f\" --json > \"$2/out\" & reader=$!; " +
               "for k in $(seq 600); do [ $(grep -c picture \"$2/out\") -ge 6 ] && break; sleep 0.1; done; kill -" + signal +
               " $reader; wait $reader; code=$?; cat \"$2/out\"; exit $code";
    };
    const struct {
        const char* name;
        std::string script;
        bool records;  // whether records must have come before the end
    } kEndings[] = {
        {"Ctrl-C", signalled("INT"), true},
        {"TERM", signalled("TERM"), true},
        {"--duration", loopedFeed + "\"$0\" --live \"$2/f\" --json --duration 1.5", false},
        {"--until", loopedFeed + "\"$0\" --live \"$2/f\" --json --until 5", true},
    };
    for (const auto& ending : kEndings) {
        SCOPED_TRACE(ending.name);
        const test_support::TempFolder folder("ostrivan-live");
        const ostrivan_test::ProgramRun live = RunShell(ending.script, folder.Folder().string());
        const std::string& out = live.standardOutput;
        EXPECT_EQ(out.rfind("{\"records\": [", 0), 0u) << out;
        ASSERT_GE(out.size(), 3u);
        EXPECT_EQ(out.substr(out.size() - 3), "}}\n") << out;
        EXPECT_GE(Skipped(out), 0) << out;
        if (ending.records) {
            EXPECT_EQ(live.exitCode, 0) << live.standardError;
            EXPECT_NE(out.find("\"ci95\": ["), std::string::npos) << out;
        } else {
            EXPECT_TRUE(live.exitCode == 0 || (live.exitCode == 1 && Records(out).empty())) << live.exitCode;
        }
        if (std::string(ending.name) == "--until") {
            EXPECT_GE(Records(out).size(), 100u);
        }
    }
}

// A source that cannot be opened: one line naming it and why, exit 2, and still a whole report.
TEST(LiveReading, SourcesThatCannotBeOpenedAreNamed) {
    const test_support::TempFolder folder("ostrivan-live");
    folder.Write("notes", std::string(3000, 'n') + "\nplain words, no video\n");
    const struct {
        std::string source, reason;
    } kSources[] = {
        {folder.Path("missing"), "No such file or directory"},
        {folder.Folder().string(), "is a directory"},
        {folder.Path("notes"), "cannot be opened"},
        {"tcp://127.0.0.1:1", "cannot be opened"},
    };
    for (const auto& source : kSources) {
        SCOPED_TRACE(source.source);
        ostrivan_test::RunOptions options;
        options.program = OSTRIVAN_READ_BINARY;
        options.arguments = {"--live", source.source, "--json"};
        const ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
        EXPECT_EQ(run.exitCode, 2);
        const auto lines = ostrivan_test::Lines(run.standardError);
        ASSERT_EQ(lines.size(), 1u) << run.standardError;
        EXPECT_NE(lines[0].find(source.source + ": "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(source.reason), std::string::npos) << lines[0];
        EXPECT_NE(run.standardOutput.find("\"errors\": [\n  {\"file\": "), std::string::npos) << run.standardOutput;
        EXPECT_EQ(run.standardOutput.substr(run.standardOutput.size() - 3), "}}\n");
    }
}

}  // namespace

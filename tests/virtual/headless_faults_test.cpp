// The whole program on the virtual backend given what a hostile or careless user gives it: bad
// numbers, files that are not scripts, control bytes, folders it cannot write, a disk that fills
// up, a second run in the same folder. Each is refused up front (exit 2) or stops the run with
// one line (exit 3); nothing is lost or corrupted without a word.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using ostrivan_test::Lines;
using ostrivan_test::Picture;
using ostrivan_test::ProgramRun;
using ostrivan_test::ReadFile;
using ostrivan_test::RunOptions;
using ostrivan_test::RunProgram;

// The program run by /bin/sh, so the shell can set a limit or a mount first; "$0" is the program.
RunOptions UnderShell(const std::string& command) {
    RunOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", command, OSTRIVAN_BINARY};
    return options;
}

// Lines on standard error from the platform (the tool's own debug output aside).
std::vector<std::string> ErrorLines(const ProgramRun& run) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(run.standardError)) {
        if (line.rfind("ostrivan: ", 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(HeadlessFaults, BadInputIsRefusedAtStartWithOneLineAndExitCode2) {
    char pattern[] = "/tmp/ostrivan-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string fifo = std::string(pattern) + "/script";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(fifo + "-script") << "at 5 key Escape\n";

    struct Case {
        std::string script;  // empty: none
        std::vector<std::pair<std::string, std::string>> environment;
        std::string expected;  // the whole line, or its start when it ends in "*"
    };
    const Case cases[] = {
        {"wait 18446744073709552 key Right\n", {},
         "ostrivan: OSTRIVAN_SCRIPT line 1: '18446744073709552' is not a valid wait in ms (a whole number from 0 to "
         "86400000)"},
        {"dialog key Down\nat 100 stall 18446744073709551\n", {},
         "ostrivan: OSTRIVAN_SCRIPT line 2: '18446744073709551' is not a valid stall in ms (a whole number from 0 to "
         "86400000)"},
        {"", {{"OSTRIVAN_VIRTUAL_FRAMES", "86400001"}},
         "ostrivan: OSTRIVAN_VIRTUAL_FRAMES: '86400001' is not a number of frames from 1 to 86400000"},
        {"", {{"OSTRIVAN_SCRIPT", "/dev/zero"}}, "ostrivan: OSTRIVAN_SCRIPT: cannot read '/dev/zero': not a regular file"},
        {"", {{"OSTRIVAN_SCRIPT", fifo}}, "ostrivan: OSTRIVAN_SCRIPT: cannot read '" + fifo + "': not a regular file"},
        {"", {{"OSTRIVAN_CAPTURE", "/proc"}}, "ostrivan: OSTRIVAN_CAPTURE: cannot write in '/proc': *"},
        // Only the last folder is made: a mistyped path must not grow a tree of folders.
        {"", {{"OSTRIVAN_CAPTURE", std::string(pattern) + "/no/such"}},
         "ostrivan: OSTRIVAN_CAPTURE: cannot create directory '" + std::string(pattern) +
             "/no/such': No such file or directory"},
        {"", {{"OSTRIVAN_CAPTURE", "   "}}, "ostrivan: OSTRIVAN_CAPTURE: a folder name of blanks only"},
        // The timing log over the run's own script.
        {"", {{"OSTRIVAN_SCRIPT", fifo + "-script"}, {"OSTRIVAN_TIMING_LOG", fifo + "-script"}},
         "ostrivan: timing log '" + fifo + "-script': is one of the files read"},
        {"", {{"OSTRIVAN_VIRTUAL_MODES", "800x600\n\x1b[31m\r"}},
         "ostrivan: OSTRIVAN_VIRTUAL_MODES: '800x600\\n\\x1b[31m\\r' is not WxH or WxH@HZ"},
        {std::string("dialog key Re\0turn\n", sizeof "dialog key Re\0turn\n" - 1), {},
         "ostrivan: OSTRIVAN_SCRIPT line 1: unknown key 'Re\\x00turn'"},
        {"at 1 key " + std::string(200000, 'k') + "\n", {},
         "ostrivan: OSTRIVAN_SCRIPT line 1: unknown key '" + std::string(61, 'k') + "...'"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "at 1 close\n", {},
         "ostrivan: OSTRIVAN_SCRIPT line 1: unknown command '\\ufeffat' (expected dialog, at or wait)"},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.hasScript = !c.script.empty();
        options.script = c.script;
        options.environment = c.environment;
        options.timeoutSeconds = 20;  // a FIFO that blocked the start would show here
        const ProgramRun run = RunProgram(options);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_FALSE(run.timedOut) << c.expected;
        EXPECT_EQ(run.exitCode, 2) << c.expected;
        const std::vector<std::string> lines = Lines(run.standardError);
        ASSERT_EQ(lines.size(), 1u) << run.standardError;
        if (c.expected.back() == '*') {
            EXPECT_EQ(lines[0].rfind(c.expected.substr(0, c.expected.size() - 1), 0), 0u) << lines[0];
        } else {
            EXPECT_EQ(lines[0], c.expected);
        }
        EXPECT_LE(lines[0].size(), 200u);
        EXPECT_TRUE(run.CapturedFiles().empty()) << c.expected;
    }
    EXPECT_FALSE(std::filesystem::exists(std::string(pattern) + "/no"));
    std::filesystem::remove_all(pattern);
}

TEST(HeadlessFaults, ScriptWithByteOrderMarkAndCrLfRuns) {
    RunOptions options;
    options.hasScript = true;
    options.script = "\xEF\xBB\xBF" "dialog key Return\r\n# written on another system\r\nat 3 key Escape\r\n";
    const ProgramRun run = RunProgram(options);
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.CapturedFiles(),
              (std::vector<std::string>{"dialog.png", "frame-000000.png", "frame-000001.png", "frame-000002.png"}));
}

// Keys at frames 10 and 20 give the same pictures in either line order, and differ from a run
// without the key at frame 10.
TEST(HeadlessFaults, LinesOutOfOrderDeliverAtTheirOwnFrames) {
    auto run = [](const std::string& script) {
        RunOptions options;
        options.hasScript = true;
        options.script = script;
        options.environment = {{"OSTRIVAN_VIRTUAL_FRAMES", "21"}, {"OSTRIVAN_CAPTURE_FRAMES", "10,20"}};
        return RunProgram(options);
    };
    const ProgramRun inOrder = run("at 10 key Right\nat 20 key Right\n");
    const ProgramRun outOfOrder = run("at 20 key Right\nat 10 key Right\n");
    const ProgramRun onlyLater = run("at 20 key Right\n");
    for (const ProgramRun* r : {&inOrder, &outOfOrder, &onlyLater}) {
        ASSERT_EQ(r->exitCode, 0) << r->standardError;
    }
    for (std::uint64_t frame : {10u, 20u}) {
        const std::string expected = ReadFile(inOrder.FramePath(frame));
        ASSERT_FALSE(expected.empty()) << frame;
        EXPECT_EQ(ReadFile(outOfOrder.FramePath(frame)), expected) << "frame " << frame;
    }
    EXPECT_NE(ReadFile(onlyLater.FramePath(10)), ReadFile(inOrder.FramePath(10)));
}

// A file-size limit makes writes fail with EFBIG where a full disk gives ENOSPC: the same path, and
// no SIGXFSZ ends the program on the way.
TEST(HeadlessFaults, ACaptureThatCannotBeWrittenStopsTheRunWithExitCode3) {
    struct Case {
        int limitBlocks;         // 512-byte blocks: the dialog picture fits in 24, a frame does not
        const char* failing;     // the picture that cannot be written
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {24, "frame-000000.png", {"dialog.png"}},
        {1, "dialog.png", {}},
    };
    for (const Case& c : cases) {
        RunOptions options =
            UnderShell("ulimit -f " + std::to_string(c.limitBlocks) + " && exec \"$0\"");
        const ProgramRun run = RunProgram(options);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_EQ(run.exitCode, 3) << run.standardError;
        EXPECT_EQ(ErrorLines(run), std::vector<std::string>{"ostrivan: OSTRIVAN_CAPTURE: cannot write '" +
                                                            run.captureDirectory + "/" + c.failing +
                                                            "': File too large"});
        // Nothing partial and no temporary file is left; what was written is whole.
        EXPECT_EQ(run.CapturedFiles(), c.kept) << c.failing;
        Picture picture;
        for (const std::string& name : c.kept) {
            EXPECT_TRUE(ostrivan_test::ReadPng(run.captureDirectory + "/" + name, &picture));
        }
    }
}

// A real full disk, where the test may mount a small file system of its own (root, in a mount
// namespace that ends with the run).
TEST(HeadlessFaults, AFullDiskStopsTheRunNamingTheSystemsReason) {
    RunOptions options = UnderShell(
        "unshare -m --propagation private sh -c '"
        "mount -t tmpfs -o size=48k tmpfs \"$OSTRIVAN_CAPTURE\" 2>/dev/null || exit 77; "
        "\"$0\"; code=$?; ls -A \"$OSTRIVAN_CAPTURE\"; exit $code' \"$0\"");
    const ProgramRun run = RunProgram(options);
    ASSERT_TRUE(run.started) << run.error;
    // Without the right to mount, unshare or mount refuse and the program never starts.
    if (run.exitCode != 0 && run.exitCode != 3 && ErrorLines(run).empty()) {
        GTEST_SKIP() << "cannot mount a file system here: " << run.standardError;
    }
    EXPECT_EQ(run.exitCode, 3) << run.standardError;
    const std::vector<std::string> lines = ErrorLines(run);
    ASSERT_EQ(lines.size(), 1u) << run.standardError;
    const std::string start = "ostrivan: OSTRIVAN_CAPTURE: cannot write '" + run.captureDirectory + "/frame-";
    EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 30), ".png': No space left on device") << lines[0];
    // The pictures that fitted, whole and under their own names: the dialog, then frames from 0.
    const std::vector<std::string> files = Lines(run.standardOutput);
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0], "dialog.png");
    for (std::size_t i = 1; i < files.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06zu.png", i - 1);
        EXPECT_EQ(files[i], name);
    }
}

// Two runs at different sizes write different bytes under the same names at the same time; a
// reader must only ever find one run's whole picture. (A race: without the rename it shows most
// of the time, not always.)
TEST(HeadlessFaults, TwoRunsIntoOneFolderLeaveOnlyWholePictures) {
    RunOptions options = UnderShell(
        "OSTRIVAN_VIRTUAL_DESKTOP=800x600@60 \"$0\" & \"$0\"; first=$?; wait $!; second=$?; exit $((first + second))");
    options.environment = {{"OSTRIVAN_VIRTUAL_FRAMES", "30"}};
    const ProgramRun run = RunProgram(options);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    const std::vector<std::string> files = run.CapturedFiles();
    EXPECT_EQ(files.size(), 31u);  // the dialog and 30 frames, no temporary names
    for (const std::string& name : files) {
        Picture picture;
        EXPECT_TRUE(ostrivan_test::ReadPng(run.captureDirectory + "/" + name, &picture));
    }
}

}  // namespace

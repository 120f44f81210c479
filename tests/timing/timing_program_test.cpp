// The whole program on the virtual backend with OSTRIVAN_TIMING_LOG: the log
// is the same from run to run, a scripted stall shows as missed refreshes at
// its frame, time codes match what the frames show, and bad or full paths are
// handled as the exit codes say.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/timing_log.h"
#include "tests/support/run_program.h"

namespace ostrivan_test {
namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == ',') {
        fields.emplace_back();
    }
    return fields;
}

// A headless run of `frames` frames that writes its timing log into its own folder.
ProgramRun RunLogged(int frames, const std::string& script, const std::string& logPath = "timing.csv",
                     std::vector<std::pair<std::string, std::string>> extra = {}) {
    RunOptions options;
    options.environment = {{"OSTRIVAN_CAPTURE", ""},
                           {"OSTRIVAN_VIRTUAL_FRAMES", std::to_string(frames)},
                           {"OSTRIVAN_TIMING_LOG", logPath}};
    options.environment.insert(options.environment.end(), extra.begin(), extra.end());
    options.hasScript = !script.empty();
    options.script = script;
    return RunProgram(options);
}

TEST(TimingProgram, TheLogIsTheSameFromRunToRunAndMarksAStallAtItsFrame) {
    const std::string script = "at 20 stall 40\nat 30 key Right\n";
    const ProgramRun first = RunLogged(120, script);
    // The second run names its log on the command line.
    RunOptions options;
    options.environment = {{"OSTRIVAN_CAPTURE", ""}, {"OSTRIVAN_VIRTUAL_FRAMES", "120"}};
    options.hasScript = true;
    options.script = script;
    options.arguments = {"--timing-log", "timing.csv"};
    const ProgramRun second = RunProgram(options);
    ASSERT_EQ(first.exitCode, 0) << first.standardError;
    ASSERT_EQ(second.exitCode, 0) << second.standardError;
    const std::string log = ReadFile(first.directory + "/timing.csv");
    EXPECT_EQ(log, ReadFile(second.directory + "/timing.csv"));

    const std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 4u + 120u);
    EXPECT_EQ(lines[0], "# mode: 1024x768 60 Hz");
    EXPECT_EQ(lines[1], "# path: virtual (the virtual display's own clock)");
    EXPECT_EQ(lines[2], "# refresh period: 16666.667 us (the virtual display's rate)");
    EXPECT_EQ(lines[3], platform::timing::kCsvHeader);
    std::uint64_t previousMsc = 0;
    for (int frame = 0; frame < 120; ++frame) {
        const std::vector<std::string> f = Fields(lines[4 + static_cast<std::size_t>(frame)]);
        ASSERT_EQ(f.size(), 9u) << lines[4 + static_cast<std::size_t>(frame)];
        EXPECT_EQ(f[0], std::to_string(frame));
        // The time code the frame showed is when it began, in whole milliseconds from the start.
        EXPECT_EQ(f[1], std::to_string(std::stoull(f[2]) / 1000));
        EXPECT_EQ(f[2], f[3]);  // nothing between the clock read and Present takes virtual time
        EXPECT_EQ(f[7], "copy");
        const std::uint64_t msc = std::stoull(f[5]);
        const std::string missed = frame == 20 ? "2" : "0";
        EXPECT_EQ(f[8], missed) << "frame " << frame;
        EXPECT_EQ(msc, previousMsc + 1 + std::stoull(missed)) << "frame " << frame;
        previousMsc = msc;
    }
    EXPECT_EQ(Fields(lines[4 + 20])[4], "390000");  // 16667 + 40000 after it was called
    EXPECT_EQ(Lines(first.standardOutput),
              std::vector<std::string>{"timing: 120 frames presented, 2 refreshes missed, refresh period 16666.7 us "
                                       "(sd 0.5 us, 119 steps), worst gap 50000 us (3 refreshes) before frame 20; "
                                       "path: virtual (the virtual display's own clock)"});
}

TEST(TimingProgram, TimeCodesCountFromTheStartAcrossTheClocksWrapAndLostFramesHaveNoRefresh) {
    const ProgramRun run = RunLogged(40, "at 10 lose-device\nat 12 restore-device\n", "timing.csv",
                                     {{"OSTRIVAN_VIRTUAL_CLOCK", "4294967200"}});
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    const std::vector<std::string> lines = Lines(ReadFile(run.directory + "/timing.csv"));
    ASSERT_EQ(lines.size(), 44u);
    const std::vector<std::string> expectedTimeCodes = {"0", "16", "33", "50", "66", "83", "100"};
    for (std::size_t frame = 0; frame < expectedTimeCodes.size(); ++frame) {
        EXPECT_EQ(Fields(lines[4 + frame])[1], expectedTimeCodes[frame]) << "frame " << frame;
    }
    // The lost frames were presented (and counted) but nothing was shown.
    EXPECT_EQ(Fields(lines[4 + 10])[5], "");
    EXPECT_EQ(Fields(lines[4 + 10])[7], "");
    EXPECT_NE(Fields(lines[4 + 39])[5], "");
}

TEST(TimingProgram, ABadLogPathStopsTheProgramAtStart) {
    struct Case {
        std::string path;
        std::string line;
    };
    // A FIFO nobody reads would block the start for ever without a word.
    const std::string fifo = testing::TempDir() + "timing-fifo-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const Case cases[] = {
        {"missing/timing.csv", "ostrivan: timing log 'missing/timing.csv': No such file or directory"},
        {".", "ostrivan: timing log '.': is a directory"},
        {"/dev/null/timing.csv", "ostrivan: timing log '/dev/null/timing.csv': Not a directory"},
        {" ", "ostrivan: timing log ' ': a file name of blanks only"},
        {fifo, "ostrivan: timing log '" + fifo + "': no process is reading it"},
    };
    // Checked at start on both backends (the SDL one before it looks for a display).
    for (const char* platform : {"virtual", "sdl"}) {
        for (const Case& c : cases) {
            const ProgramRun run = RunLogged(10, "", c.path, {{"OSTRIVAN_PLATFORM", platform}});
            EXPECT_EQ(run.exitCode, 2) << platform << " " << c.path;
            EXPECT_EQ(Lines(run.standardError), std::vector<std::string>{c.line}) << platform;
            EXPECT_EQ(run.standardOutput, "");
        }
    }
    unlink(fifo.c_str());
    const ProgramRun run = RunLogged(10, "", "timing.csv", {{"OSTRIVAN_PLATFORM", "sdl"}, {"OSTRIVAN_X_PRESENT", "yes"}});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(Lines(run.standardError),
              std::vector<std::string>{"ostrivan: OSTRIVAN_X_PRESENT: expected on or off, got 'yes'"});
}

TEST(TimingProgram, AFullDiskLosesTheLogsTailButNotTheRun) {
    const ProgramRun run = RunLogged(3000, "", "/dev/full");
    EXPECT_EQ(run.exitCode, 3);
    const std::vector<std::string> errors = Lines(run.standardError);
    int warnings = 0;
    for (const std::string& line : errors) {
        warnings += line == "ostrivan: timing log '/dev/full': No space left on device; the rest of the log is lost";
    }
    EXPECT_EQ(warnings, 1) << run.standardError;
    // Every frame ran and was counted.
    EXPECT_EQ(run.standardOutput.rfind("timing: 3000 frames presented, 0 refreshes missed", 0), 0u)
        << run.standardOutput;
}

// The log is created when the output starts: leaving the dialog, or a start-up failure, keeps an
// earlier log as it was and creates no new one, and says no summary.
TEST(TimingProgram, ARunThatNeverStartsLeavesTheLogAlone) {
    const std::string earlier = testing::TempDir() + "earlier-log-" + std::to_string(getpid()) + ".csv";
    const std::string never = testing::TempDir() + "never-log-" + std::to_string(getpid()) + ".csv";
    std::ofstream(earlier) << "an earlier run's log\n";
    const struct {
        std::string script;
        std::vector<std::pair<std::string, std::string>> extra;
        int exitCode;
    } cases[] = {
        {"dialog key Escape\n", {}, 0},
        {"", {{"OSTRIVAN_VIRTUAL_FAIL", "CreateDevice"}}, 1},
    };
    for (const auto& c : cases) {
        for (const std::string& path : {earlier, never}) {
            const ProgramRun run = RunLogged(10, c.script, path, c.extra);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.standardError;
            EXPECT_EQ(run.standardOutput, "");
        }
        EXPECT_EQ(ReadFile(earlier), "an earlier run's log\n");
        EXPECT_FALSE(std::filesystem::exists(never));
    }
    std::filesystem::remove(earlier);
}

// The program run by /bin/sh with the log at `logPath`, in a folder of its own; "$0" is the program.
ProgramRun RunLoggedUnderShell(const std::string& command, const std::string& logPath, int frames = 3000) {
    RunOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", command, OSTRIVAN_BINARY};
    options.environment = {{"OSTRIVAN_CAPTURE", ""},
                           {"OSTRIVAN_VIRTUAL_FRAMES", std::to_string(frames)},
                           {"OSTRIVAN_TIMING_LOG", logPath}};
    return RunProgram(options);
}

// A closed pipe, a file-size limit or a full standard output are write errors like a full disk:
// one warning, the run goes to its end, exit 3; never a silent death by signal. A log cut short
// ends with a whole line.
TEST(TimingProgram, EveryKindOfFailedWriteIsOneWarningAndExitCode3) {
    const struct {
        std::string command;
        std::string logPath;
        std::string warning;
        bool summaryOnStandardError;
    } cases[] = {
        {"ulimit -f 4 && exec \"$0\"", "timing.csv",
         "ostrivan: timing log 'timing.csv': File too large; the rest of the log is lost", false},
        {"{ \"$0\"; echo $? >status; } | head -c 3000 >/dev/null; exit $(cat status)", "/dev/stdout",
         "ostrivan: timing log '/dev/stdout': Broken pipe; the rest of the log is lost", true},
        {"{ \"$0\"; echo $? >status; } | head -c 3000 >/dev/null; exit $(cat status)", "-",
         "ostrivan: timing log 'standard output': Broken pipe; the rest of the log is lost", true},
        {"exec \"$0\" >/dev/full", "timing.csv",
         "ostrivan: standard output: No space left on device; the timing summary was not written", false},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunLoggedUnderShell(c.command, c.logPath);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_EQ(run.exitCode, 3) << c.command << "\n" << run.standardError;
        int warnings = 0, summaries = 0;
        for (const std::string& line : Lines(run.standardError)) {
            warnings += line == c.warning;
            summaries += line.rfind("timing: 3000 frames presented", 0) == 0;
        }
        EXPECT_EQ(warnings, 1) << c.command << "\n" << run.standardError;
        EXPECT_EQ(summaries, c.summaryOnStandardError ? 1 : 0) << run.standardError;
        if (c.logPath == "timing.csv") {
            const std::string log = ReadFile(run.directory + "/timing.csv");
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), '\n') << "a half line at the end";
        }
    }
}

// A log sent to standard output, by name or as "-", starts at its header; the summary goes to
// standard error instead of over it.
TEST(TimingProgram, ALogOnStandardOutputKeepsItsSummaryApart) {
    for (const std::string& path : {std::string("/dev/stdout"), std::string("-")}) {
        const ProgramRun run = RunLoggedUnderShell("exec \"$0\" >out.csv", path, 5);
        EXPECT_EQ(run.exitCode, 0) << run.standardError;
        const std::vector<std::string> lines = Lines(ReadFile(run.directory + "/out.csv"));
        ASSERT_EQ(lines.size(), 9u) << path;
        EXPECT_EQ(lines[0], "# mode: 1024x768 60 Hz");
        EXPECT_EQ(lines[3], platform::timing::kCsvHeader);
        EXPECT_NE(run.standardError.find("timing: 5 frames presented"), std::string::npos) << run.standardError;
        EXPECT_FALSE(std::filesystem::exists(run.directory + "/-"));
    }
}

// TERM or HUP on a headless run close it as a user would: the log written to its end, the
// summary said, no temporary picture left, and the exit code of a closed window.
TEST(TimingProgram, AStopSignalClosesAHeadlessRunCleanly) {
    for (const char* signalName : {"TERM", "HUP"}) {
        RunOptions options;
        options.program = "/bin/sh";
        options.arguments = {"-c",
                             "\"$0\" & pid=$!; tries=0; "
                             // The log grows beside its name until the run ends.
                             "while [ \"$(cat .timing.csv.* 2>/dev/null | wc -l)\" -lt 10 ] && [ $tries -lt 600 ]; "
                             "do sleep 0.1; tries=$((tries + 1)); done; "
                             "kill -" + std::string(signalName) + " $pid; wait $pid",
                             OSTRIVAN_BINARY};
        options.environment = {{"OSTRIVAN_VIRTUAL_FRAMES", "86400000"}, {"OSTRIVAN_TIMING_LOG", "timing.csv"}};
        const ProgramRun run = RunProgram(options);
        ASSERT_TRUE(run.started) << run.error;
        EXPECT_FALSE(run.timedOut) << signalName;
        EXPECT_EQ(run.exitCode, 0) << signalName << "\n" << run.standardError;
        const std::string log = ReadFile(run.directory + "/timing.csv");
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), '\n') << signalName;
        const std::size_t rows = Lines(log).size() - 4;
        EXPECT_EQ(run.standardOutput.rfind("timing: " + std::to_string(rows) + " frames presented", 0), 0u)
            << run.standardOutput;
        for (const std::string& name : run.CapturedFiles()) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
        for (const auto& entry : std::filesystem::directory_iterator(run.directory)) {
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary left behind: " << entry.path();
        }
    }
}

}  // namespace
}  // namespace ostrivan_test

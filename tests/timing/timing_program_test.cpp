// The whole program on the virtual backend with OSTRIVAN_TIMING_LOG: the log
// is the same from run to run, a scripted stall shows as missed refreshes at
// its frame, time codes match what the frames show, and bad or full paths are
// handled as the exit codes say.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/timing_log.h"
#include "tests/support/run_program.h"

namespace ostrivan_test {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    const Case cases[] = {
        {"missing/timing.csv", "ostrivan: timing log 'missing/timing.csv': No such file or directory"},
        {".", "ostrivan: timing log '.': is a directory"},
        {"/dev/null/timing.csv", "ostrivan: timing log '/dev/null/timing.csv': Not a directory"},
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

}  // namespace
}  // namespace ostrivan_test

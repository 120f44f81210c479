// Screenshots of runs at the refresh rates of gaming monitors, 144 to 1000 Hz: the rate with
// three and four digits before its point reads in every pattern, and the time-code step check
// lets the short periods of those runs through.
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reader/read_displays.h"
#include "reader/time_code_continuity.h"
#include "tests/support/run_program.h"

namespace {

using reader::Status;

// The time code every frame of a run showed, from its timing log.
std::vector<unsigned> TimeCodes(const std::string& log) {
    std::vector<unsigned> codes;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned frame = 0, timeMs = 0;
        if (!line.empty() && line[0] != '#' && std::sscanf(line.c_str(), "%u,%u,", &frame, &timeMs) == 2) {
            codes.push_back(timeMs);
        }
    }
    return codes;
}

// The rate frame k prints, in tenths: the tool's 500 ms windows over the time codes of frames
// 0 to k - 1 (each window's frames over its length), printed with one decimal.
unsigned RateShown(const std::vector<unsigned>& codes, int k) {
    unsigned inWindow = 0, windowStart = 0;
    float fps = 0.0f;
    for (int i = 0; i < k; ++i) {
        ++inWindow;
        if (codes[static_cast<std::size_t>(i)] - windowStart >= 500) {
            fps = static_cast<float>(inWindow * 1000.0 / (codes[static_cast<std::size_t>(i)] - windowStart));
            inWindow = 0;
            windowStart = codes[static_cast<std::size_t>(i)];
        }
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(fps));
    return static_cast<unsigned>(std::lround(std::atof(text) * 10.0));
}

struct Layout {
    const char* name;
    const char* screen;
    const char* dialogKey;  // the dialog's mnemonic for the layout, or nothing for Clone
    std::size_t displays;
};

TEST(HighRefreshScreenshots, EveryPatternReadsAtEveryRate) {
    const Layout clone{"clone", "1024x768", "", 1}, across{"horizontal span", "2048x768", "dialog key alt+h\n", 2},
        stacked{"vertical span", "1024x1536", "dialog key alt+v\n", 2};
    const struct {
        int hz;
        const Layout* layout;
        bool automatic;  // the warning's range scaled to the refresh, so no "Warning" once settled
    } runs[] = {{144, &clone, false}, {240, &clone, true}, {360, &clone, false}, {500, &clone, true},
                {1000, &clone, false}, {1000, &across, true}, {1000, &stacked, false}};
    for (const auto& run : runs) {
        const std::string hz = std::to_string(run.hz);
        SCOPED_TRACE(hz + " Hz, " + run.layout->name);
        // The clock, then the log, then the bars, each a moment after the first rate is shown.
        const int clock = run.hz / 2 + 40, log = clock + 20, bars = log + 20;
        ostrivan_test::RunOptions options;
        options.hasScript = true;
        options.script = std::string(run.layout->dialogKey) + "at " + std::to_string(clock + 1) + " key Right\nat " +
                         std::to_string(log + 1) + " key Right\n";
        const std::string mode = std::string(run.layout->screen) + "@" + hz;
        options.environment = {{"OSTRIVAN_VIRTUAL_MODES", mode},
                               {"OSTRIVAN_VIRTUAL_DESKTOP", mode},
                               {"OSTRIVAN_VIRTUAL_FRAMES", std::to_string(bars + 1)},
                               {"OSTRIVAN_CAPTURE_FRAMES", std::to_string(clock) + "," + std::to_string(log) + "," +
                                                               std::to_string(bars)}};
        options.arguments = {"--timing-log", "timing.csv"};
        if (run.automatic) {
            options.arguments.insert(options.arguments.end(), {"--warning-rates", "auto"});
        }
        const ostrivan_test::ProgramRun program = ostrivan_test::RunProgram(options);
        ASSERT_EQ(program.exitCode, 0) << program.standardError;
        std::ifstream file(program.directory + "/timing.csv");
        const std::vector<unsigned> codes = TimeCodes(std::string(std::istreambuf_iterator<char>(file), {}));
        ASSERT_EQ(codes.size(), static_cast<std::size_t>(bars + 1));

        reader::TimeCodeContinuity continuity;
        for (const int frame : {clock, log, bars}) {
            const cv::Mat picture = cv::imread(program.FramePath(static_cast<std::uint64_t>(frame)), cv::IMREAD_COLOR);
            std::vector<reader::DisplayReading> read = reader::ReadDisplays(picture);
            continuity.Check(read);
            ASSERT_EQ(read.size(), run.layout->displays) << frame;
            const unsigned rate = RateShown(codes, frame);
            EXPECT_GE(rate, static_cast<unsigned>(run.hz) * 10) << frame;  // three or four digits
            for (const reader::DisplayReading& d : read) {
                SCOPED_TRACE("frame " + std::to_string(frame) + " " + d.position + ": " + d.reason);
                ASSERT_EQ(d.status, Status::Read);
                EXPECT_EQ(d.counter, static_cast<unsigned>(frame));
                EXPECT_EQ(d.timeMs, codes[static_cast<std::size_t>(frame)]);
                EXPECT_EQ(d.fpsTenths, rate);
                EXPECT_EQ(d.warning, !run.automatic);
            }
        }
    }
}

// At high refresh rates a frame's step is a few milliseconds: the check lets through the steps
// whole periods make, with a missed refresh, and still refuses a step that is short of them.
TEST(HighRefreshScreenshots, TheTimeCodeStepFollowsShortPeriods) {
    const struct {
        unsigned counter, timeMs, fps, counterBefore, timeBefore;
        bool follows;
    } cases[] = {
        {110, 1069, 1440, 100, 1000, true},   // 10 frames of 6.94 ms
        {110, 1076, 1440, 100, 1000, true},   // and one missed refresh
        {110, 1055, 1440, 100, 1000, false},  // short of ten periods
        {130, 1125, 2400, 100, 1000, true},   // 30 frames of 4.17 ms
        {130, 1083, 3600, 100, 1000, true},   // 30 frames of 2.78 ms
        {130, 1060, 5000, 100, 1000, true},   // 30 frames of 2 ms
        {130, 1030, 10000, 100, 1000, true},  // 30 frames of 1 ms
        {130, 1020, 10000, 100, 1000, false},
        {130, 1060, 4980, 100, 1000, true},   // a 500 Hz run that skipped a frame lately
        {130, 1030, 5000, 100, 1000, false},  // half the time 30 frames at 500 Hz take
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reader::TimeCodeFollows(c.counter, c.timeMs, c.fps, c.counterBefore, c.timeBefore, c.fps), c.follows)
            << c.counter << " at " << c.timeMs << " ms, " << c.fps << " tenths";
    }
}

}  // namespace

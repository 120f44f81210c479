// The timing log's lines, missed refreshes, gaps and summary, written to a
// temporary stream; and the paths it refuses at start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/timing_log.h"
#include "tests/support/run_program.h"

namespace platform::timing {
namespace {

using ostrivan_test::Lines;

const OutputInfo kPresentOutput{1024, 768, 0, "present", 16666.7, "measured over 50 refreshes", "the server's"};

// Runs rows through a log on a temporary stream and returns what was written.
std::string Written(TimingLog& log, const std::vector<FrameRow>& rows) {
    std::FILE* file = std::tmpfile();
    log.Attach(file);
    log.SetOutput(kPresentOutput);
    for (const FrameRow& row : rows) {
        log.Add(row);
    }
    EXPECT_TRUE(log.Close());
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(file);
    return text;
}

// Frames shown at the given refresh counts, refreshes 16667 us apart.
std::vector<FrameRow> ShownAt(const std::vector<std::uint64_t>& mscs) {
    std::vector<FrameRow> rows;
    for (std::size_t i = 0; i < mscs.size(); ++i) {
        FrameRow row;
        row.frame = static_cast<std::uint32_t>(i);
        row.timeCodeMs = static_cast<std::uint32_t>(i * 16);
        row.beginUs = 1000 + mscs[i] * 16667;
        row.callUs = row.beginUs + 500;
        row.returnUs = row.beginUs + 16000;
        row.shown = Shown{true, mscs[i], 5000 + mscs[i] * 16667, i == 2 ? ShownMode::Flip : ShownMode::Copy};
        rows.push_back(row);
    }
    return rows;
}

TEST(TimingLog, WritesTheHeaderAndOneLinePerFrameWithMissedRefreshesFromTheCounts) {
    TimingLog log;
    const std::vector<std::string> lines = Lines(Written(log, ShownAt({10, 11, 13, 14, 18})));
    const std::vector<std::string> expected = {
        "# mode: 1024x768 0 Hz (the mode reports no rate)",
        "# path: present (the server's)",
        "# refresh period: 16666.700 us (measured over 50 refreshes)",
        kCsvHeader,
        "0,0,167670,168170,183670,10,171670,copy,0",
        "1,16,184337,184837,200337,11,188337,copy,0",
        "2,32,217671,218171,233671,13,221671,flip,1",
        "3,48,234338,234838,250338,14,238338,copy,0",
        "4,64,301006,301506,317006,18,305006,copy,3",
    };
    EXPECT_EQ(lines, expected);
    const Summary totals = log.Totals();
    EXPECT_EQ(totals.frames, 5u);
    EXPECT_EQ(totals.missed, 4u);
    EXPECT_EQ(totals.periodSteps, 4u);
    EXPECT_DOUBLE_EQ(totals.periodMeanUs, 16667.0);
    EXPECT_DOUBLE_EQ(totals.periodSdUs, 0.0);
    EXPECT_EQ(totals.worstGapUs, 4u * 16667);
    EXPECT_EQ(totals.worstGapRefreshes, 4u);
    EXPECT_EQ(totals.worstGapFrame, 4u);
    EXPECT_EQ(log.SummaryLine(),
              "timing: 5 frames presented, 4 refreshes missed, refresh period 16667.0 us (sd 0.0 us, 4 steps), "
              "worst gap 66668 us (4 refreshes) before frame 4; path: present (the server's)");
}

TEST(TimingLog, PeriodStatisticsComeFromTheServersClockPerRefresh) {
    TimingLog log;
    std::vector<FrameRow> rows = ShownAt({1, 2, 3, 5});
    rows[1].shown.ustUs = rows[0].shown.ustUs + 16000;  // steps 16000, 17334, then 2 x 16667 over 2
    Written(log, rows);
    const Summary totals = log.Totals();
    ASSERT_EQ(totals.periodSteps, 3u);
    EXPECT_NEAR(totals.periodMeanUs, (16000.0 + 17334.0 + 16667.0) / 3, 1e-6);
    EXPECT_NEAR(totals.periodSdUs, 544.6, 0.1);  // deviations -667, +667, 0
}

TEST(TimingLog, WithoutRefreshCountsTheColumnsStayEmptyAndMissedComesFromReturnTimes) {
    TimingLog log;
    std::vector<FrameRow> rows(4);
    const std::uint64_t returns[] = {100000, 116667, 133333, 183333};  // the last two refreshes late
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].frame = static_cast<std::uint32_t>(99998 + i) % 100000;  // the counter wraps as shown
        rows[i].returnUs = returns[i];
    }
    const std::vector<std::string> lines = Lines(Written(log, rows));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "99998,0,0,0,100000,,,,0");
    EXPECT_EQ(lines[6], "0,0,0,0,133333,,,,0");
    EXPECT_EQ(lines[7], "1,0,0,0,183333,,,,2");
    EXPECT_EQ(log.Totals().missed, 2u);
    EXPECT_EQ(log.Totals().worstGapFrame, 1u);
    EXPECT_EQ(log.Totals().worstGapRefreshes, 3u);
    // The period the header gives stands in the summary too, said not to be measured.
    EXPECT_NE(log.SummaryLine().find("refresh period 16666.7 us (not measured: no refresh counts reported)"),
              std::string::npos)
        << log.SummaryLine();
}

// A Present that never returned (the display went away during it) has no return time: the column
// is left empty, as any value not known is, and the frame adds no gap and no missed refresh.
TEST(TimingLog, APresentThatNeverReturnedLeavesItsReturnTimeEmpty) {
    for (const bool shown : {false, true}) {
        TimingLog log;
        std::vector<FrameRow> rows = ShownAt({1, 2, 3});
        rows[2].returned = false;
        rows[2].returnUs = 0;
        if (!shown) {
            rows[2].shown = Shown{};
        }
        const std::vector<std::string> lines = Lines(Written(log, rows));
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[6], shown ? "2,32,51001,51501,,3,55001,flip,0" : "2,32,51001,51501,,,,,0") << shown;
        EXPECT_EQ(log.Totals().missed, 0u);
        EXPECT_EQ(log.Totals().worstGapUs, 16667u);
    }
}

// A compositor's feedback: the flags name the mode; a discarded frame (never shown) counts one
// missed refresh, and the frame shown after it does not count that refresh again.
TEST(TimingLog, DiscardedFramesCountAsMissedOnceAndFeedbackFlagsNameTheMode) {
    TimingLog log;
    std::vector<FrameRow> rows = ShownAt({10, 11, 0, 12, 0, 0, 16, 17});
    for (FrameRow& row : rows) {
        row.shown.mode = ShownMode::Feedback;
        row.shown.feedbackFlags = kFeedbackVsync | kFeedbackHwClock;
    }
    rows[1].shown.feedbackFlags = 0;
    rows[3].shown.feedbackFlags = kFeedbackVsync | kFeedbackHwClock | kFeedbackHwCompletion | kFeedbackZeroCopy;
    for (const std::size_t discarded : {2u, 4u, 5u}) {
        rows[discarded].shown = Shown{false, 0, 0, ShownMode::Discarded};
    }
    const std::vector<std::string> lines = Lines(Written(log, rows));
    ASSERT_EQ(lines.size(), 12u);
    // Committed twice in one refresh: frame 2 discarded, frame 3 on the next refresh after 1.
    EXPECT_EQ(lines[5], "1,16,184337,184837,200337,11,188337,presented,0");
    EXPECT_EQ(lines[6], "2,32,1000,1500,17000,,,discarded,1");
    EXPECT_EQ(lines[7], "3,48,201004,201504,217004,12,205004,vsync+hw_clock+hw_completion+zero_copy,0");
    // Two discarded, then a frame four refreshes on: three refreshes showed frame 3 again, two of
    // them already counted by the discarded frames.
    EXPECT_EQ(lines[8], "4,64,1000,1500,17000,,,discarded,1");
    EXPECT_EQ(lines[10], "6,96,267672,268172,283672,16,271672,vsync+hw_clock,1");
    EXPECT_EQ(lines[11], "7,112,284339,284839,300339,17,288339,vsync+hw_clock,0");
    const Summary totals = log.Totals();
    EXPECT_EQ(totals.frames, 8u);
    EXPECT_EQ(totals.discarded, 3u);
    EXPECT_EQ(totals.missed, 4u);
    EXPECT_EQ(totals.worstGapRefreshes, 4u);
    EXPECT_EQ(totals.worstGapFrame, 6u);
    EXPECT_NE(log.SummaryLine().find("4 refreshes missed (3 frames discarded, never shown)"), std::string::npos)
        << log.SummaryLine();
}

// Without refresh counts (a compositor that has none), missed refreshes come from the display's
// own times and the msc column stays empty.
TEST(TimingLog, FeedbackWithoutRefreshCountsMeasuresMissedRefreshesByTheDisplaysTimes) {
    TimingLog log;
    std::vector<FrameRow> rows = ShownAt({1, 2, 4, 5});
    for (FrameRow& row : rows) {
        row.shown.mode = ShownMode::Feedback;
        row.shown.haveMsc = false;
    }
    const std::vector<std::string> lines = Lines(Written(log, rows));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4], "0,0,17667,18167,33667,,21667,presented,0");
    EXPECT_EQ(lines[6], "2,32,67668,68168,83668,,71668,presented,1");
    EXPECT_EQ(log.Totals().missed, 1u);
    EXPECT_EQ(log.Totals().worstGapRefreshes, 2u);
    EXPECT_EQ(log.Totals().periodSteps, 0u);
}

// A fixed refresh puts every frame a whole number of periods after the one before, whatever the
// jitter of the display's clock or the refreshes missed; a variable refresh does not, and the
// summary says so, as the time codes then do not step by whole periods.
TEST(TimingLog, TheSummarySaysWhenTheRefreshWasNotFixed) {
    const auto summary = [](const std::vector<std::int64_t>& stepsUs, bool counts) {
        std::vector<FrameRow> rows = ShownAt(std::vector<std::uint64_t>(stepsUs.size() + 1, 0));
        std::uint64_t ust = 5000;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                ust += static_cast<std::uint64_t>(stepsUs[i - 1]);
            }
            rows[i].shown.ustUs = ust;
            rows[i].shown.msc = i;  // one refresh each, as a variable refresh counts them
            rows[i].shown.haveMsc = counts;
            rows[i].returnUs = ust + 100;
        }
        TimingLog log;
        Written(log, rows);
        return std::make_pair(log.Totals(), log.SummaryLine());
    };
    const std::vector<std::int64_t> fixed(40, 16667);
    std::vector<std::int64_t> jitter = fixed, variable, fewOff = fixed;
    for (std::size_t i = 0; i < jitter.size(); ++i) {
        jitter[i] += i % 2 == 0 ? 3000 : -3000;  // well under a quarter period
        variable.push_back(i % 3 == 0 ? 16667 : i % 3 == 1 ? 21000 : 27000);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        fewOff[i * 5] = 25000;  // seven steps half a period off: too few to say
    }
    const struct {
        const char* name;
        const std::vector<std::int64_t>& steps;
        bool counts;
        std::uint64_t offGrid;
        bool notFixed;
    } cases[] = {
        {"fixed", fixed, true, 0, false},
        {"jitter", jitter, true, 0, false},
        {"seven off", fewOff, true, 7, false},
        {"variable", variable, true, 26, true},
        {"variable without counts", variable, false, 26, true},  // 21 ms is 1 refresh and 4.3 ms, 27 ms 2 less 6.3
    };
    for (const auto& c : cases) {
        const auto [totals, line] = summary(c.steps, c.counts);
        EXPECT_EQ(totals.gridSteps, c.steps.size()) << c.name;
        EXPECT_EQ(totals.offGridSteps, c.offGrid) << c.name;
        EXPECT_EQ(RefreshNotFixed(totals), c.notFixed) << c.name;
        EXPECT_EQ(line.find("; the refresh was not fixed (" + std::to_string(c.offGrid) + " of " +
                            std::to_string(c.steps.size()) + " steps") != std::string::npos,
                  c.notFixed)
            << c.name << ": " << line;
    }
    // Twice a period after a missed refresh is on the grid.
    std::vector<std::int64_t> missed = fixed;
    missed[10] = 2 * 16667;
    EXPECT_EQ(summary(missed, false).first.offGridSteps, 0u);
}

// A run whose output opened keeps its header without frames; one that never opened its output
// (Exit in the dialog, a start-up failure) writes nothing at all.
TEST(TimingLog, ARunWithoutFramesHasItsHeaderOnlyWhenItsOutputOpened) {
    for (const bool opened : {true, false}) {
        TimingLog log;
        std::FILE* file = std::tmpfile();
        log.Attach(file);
        if (opened) {
            log.SetOutput(kPresentOutput);
        }
        EXPECT_TRUE(log.Close());
        EXPECT_EQ(log.Started(), opened);
        std::rewind(file);
        char text[512] = {};
        const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        const std::string header = "# mode: 1024x768 0 Hz (the mode reports no rate)\n# path: present (the server's)\n"
                                   "# refresh period: 16666.700 us (measured over 50 refreshes)\n" +
                                   std::string(kCsvHeader) + "\n";
        EXPECT_EQ(std::string(text, length), opened ? header : "");
        EXPECT_EQ(log.SummaryLine(), std::string("timing: 0 frames presented, 0 refreshes missed, refresh period ") +
                                         (opened ? "16666.7 us (not measured: no refresh counts reported)"
                                                 : "unknown (no refresh counts reported)") +
                                         ", no gap between frames; path: " + (opened ? "present (the server's)" : "none"));
    }
}

TEST(TimingLog, MissedRefreshes) {
    struct Case {
        bool counts;
        std::uint64_t previousMsc, msc, previousReturn, returnUs;
        std::uint64_t missed;
    };
    const Case cases[] = {
        {true, 10, 11, 0, 0, 0},       {true, 10, 12, 0, 0, 1},   {true, 10, 10, 0, 0, 0},
        {true, 10, 9, 0, 0, 0},        {false, 0, 0, 0, 16667, 0}, {false, 0, 0, 0, 24000, 0},
        {false, 0, 0, 0, 25001, 1},    {false, 0, 0, 500, 400, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MissedRefreshes(c.counts, c.previousMsc, c.msc, c.previousReturn, c.returnUs, 16666.7), c.missed)
            << c.counts << " " << c.previousMsc << " " << c.msc << " " << c.returnUs;
    }
}

TEST(TimingLog, AFullDiskLosesTheTailWithOneWarning) {
    TimingLog log;
    std::string error;
    ASSERT_TRUE(log.Open("/dev/full", &error)) << error;
    log.SetOutput(kPresentOutput);
    testing::internal::CaptureStderr();
    for (const FrameRow& row : ShownAt(std::vector<std::uint64_t>(5000, 1))) {
        log.Add(row);
    }
    EXPECT_FALSE(log.Close());
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warnings, "ostrivan: timing log '/dev/full': No space left on device; the rest of the log is lost\n");
    EXPECT_FALSE(log.Intact());
    EXPECT_EQ(log.Totals().frames, 5000u);  // the counts, and the summary, go on
}

TEST(TimingLog, RefusesPathsThatCannotBeWritten) {
    const std::string folder = testing::TempDir() + "timing_log_paths";
    std::filesystem::create_directories(folder);
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {folder + "/missing/log.csv", "timing log '" + folder + "/missing/log.csv': No such file or directory"},
        {folder, "timing log '" + folder + "': is a directory"},
        {"/dev/null/log.csv", "timing log '/dev/null/log.csv': Not a directory"},
        {"", "timing log: the file name is empty"},
    };
    for (const Case& c : cases) {
        TimingLog log;
        std::string error;
        EXPECT_FALSE(log.Open(c.path, &error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
    // Never over a file the run reads (its script), named however.
    const std::string script = folder + "/script.txt";
    std::ofstream(script) << "at 10 key Escape\n";
    std::filesystem::create_symlink(script, folder + "/link.txt");
    for (const std::string& path : {script, folder + "/link.txt", folder + "/../timing_log_paths/script.txt"}) {
        TimingLog log;
        std::string error;
        EXPECT_FALSE(log.Open(path, &error, {script})) << path;
        EXPECT_EQ(error, "timing log '" + path + "': is one of the files read");
    }
    if (geteuid() != 0) {  // permissions do not bind the superuser
        const std::string locked = folder + "/locked";
        std::filesystem::create_directories(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        TimingLog log;
        std::string error;
        EXPECT_FALSE(log.Open(locked + "/log.csv", &error));
        EXPECT_EQ(error, "timing log '" + locked + "/log.csv': Permission denied");
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::timing

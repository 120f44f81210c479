// The refresh of the output and the warning's range, chosen on the command line,
// seen from outside on the virtual backend: which mode runs, what the timing log
// says about it, when "Warning" shows, and how a refresh a size lacks is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using ostrivan_test::Lines;
using ostrivan_test::Picture;
using ostrivan_test::ReadFile;
using ostrivan_test::ProgramRun;
using ostrivan_test::Rgb;
using ostrivan_test::RunOptions;
using ostrivan_test::RunProgram;

constexpr Rgb kWarningRed{132, 0, 0};  // COLORREF 0x000080 in R5G6B5, widened again

// One size at the rates gaming monitors run at; the desktop at 60 Hz, so 60 is the default.
const std::vector<std::pair<std::string, std::string>> kDisplay = {
    {"OSTRIVAN_VIRTUAL_MODES", "1024x768@60,1024x768@144,1024x768@240,1024x768@360,1024x768@500,800x600@75"},
    {"OSTRIVAN_VIRTUAL_DESKTOP", "1024x768@60"},
};

ProgramRun RunAt(std::vector<std::string> arguments, int frames, const std::string& capture) {
    RunOptions options;
    options.environment = kDisplay;
    options.environment.emplace_back("OSTRIVAN_VIRTUAL_FRAMES", std::to_string(frames));
    options.environment.emplace_back("OSTRIVAN_CAPTURE_FRAMES", capture);
    arguments.insert(arguments.end(), {"--timing-log", "timing.csv"});
    options.arguments = arguments;
    return RunProgram(options);
}

int WarningPixels(const Picture& picture) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            count += picture.at(x, y) == kWarningRed ? 1 : 0;
        }
    }
    return count;
}

// At each refresh the chosen mode runs (its period in the log), and a second after the start
// "Warning" shows only where the rate is outside the range: the standard 40-130 above 130 Hz,
// never with the range scaled to the refresh.
TEST(RefreshProgram, TheChosenRefreshRunsAndTheScaledRangeQuietsTheWarning) {
    const struct {
        int hz;
        const char* period;
    } rates[] = {{60, "16666.7"}, {144, "6944.4"}, {240, "4166.7"}, {360, "2777.8"}, {500, "2000.0"}};
    for (const auto& rate : rates) {
        const std::string hz = std::to_string(rate.hz);
        const int shown = rate.hz + 10;  // past the first rate window and the 30 frames it holds
        for (const bool automatic : {false, true}) {
            std::vector<std::string> arguments = {"--refresh", hz};
            if (automatic) {
                arguments.insert(arguments.end(), {"--warning-rates", "auto"});
            }
            const ProgramRun run = RunAt(arguments, shown + 1, std::to_string(shown));
            ASSERT_EQ(run.exitCode, 0) << hz << " Hz: " << run.standardError;
            const std::vector<std::string> log = Lines(ReadFile(run.directory + "/timing.csv"));
            ASSERT_GE(log.size(), 4u);
            EXPECT_EQ(log[0], "# mode: 1024x768 " + hz + " Hz (chosen by --refresh " + hz + ")");
            const std::vector<std::string> out = Lines(run.standardOutput);
            ASSERT_EQ(out.size(), 1u) << run.standardOutput;
            EXPECT_NE(out[0].find("refresh period " + std::string(rate.period) + " us"), std::string::npos) << out[0];
            EXPECT_NE(out[0].find("; mode 1024x768 " + hz + " Hz (chosen by --refresh " + hz + ");"), std::string::npos)
                << out[0];
            EXPECT_EQ(out[0].find("not fixed"), std::string::npos) << out[0];
            Picture picture;
            ASSERT_TRUE(run.ReadFrame(static_cast<std::uint64_t>(shown), &picture));
            const bool warns = !automatic && rate.hz > 130;
            EXPECT_EQ(WarningPixels(picture) > 0, warns) << hz << " Hz, auto " << automatic;
        }
    }
}

// A refresh the chosen size lacks stops the run before its output opens: one line with the rates
// the size offers, exit code 2, and no log (its file is made only when an output opens).
TEST(RefreshProgram, ARefreshTheSizeLacksIsRefusedWithTheRatesItOffers) {
    const struct {
        const char* refresh;
        const char* line;
    } cases[] = {
        {"100", "ostrivan: --refresh 100: 1024x768 offers 60, 144, 240, 360 and 500 Hz"},
        {"143.4", "ostrivan: --refresh 143.4: 1024x768 offers 60, 144, 240, 360 and 500 Hz"},
        {"1000", "ostrivan: --refresh 1000: 1024x768 offers 60, 144, 240, 360 and 500 Hz"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunAt({"--refresh", c.refresh}, 5, "0");
        EXPECT_EQ(run.exitCode, 2) << c.refresh;
        const std::vector<std::string> lines = Lines(run.standardError);
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << run.standardError;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("ostrivan:", 0) == 0; }),
                  1)
            << run.standardError;
        EXPECT_TRUE(run.CapturedFiles().empty() || run.CapturedFiles() == std::vector<std::string>{"dialog.png"});
        EXPECT_EQ(ReadFile(run.directory + "/timing.csv"), "");
        EXPECT_EQ(run.standardOutput, "");
    }
    // Within half a hertz is the same mode; without the option the size keeps its default rate.
    const ProgramRun near = RunAt({"--refresh", "143.5"}, 2, "0");
    EXPECT_EQ(near.exitCode, 0) << near.standardError;
    EXPECT_EQ(Lines(ReadFile(near.directory + "/timing.csv"))[0], "# mode: 1024x768 144 Hz (chosen by --refresh 143.5)");
    const ProgramRun standard = RunAt({}, 2, "0");
    EXPECT_EQ(standard.exitCode, 0) << standard.standardError;
    EXPECT_EQ(Lines(ReadFile(standard.directory + "/timing.csv"))[0], "# mode: 1024x768 60 Hz");
    EXPECT_EQ(Lines(standard.standardOutput)[0].find("; mode "), std::string::npos);
}

// At 1000 Hz the rate has four digits before its point ("1002.0fps" while the first window's
// rate shows). In every pattern and both span layouts the text stays inside its own half: the
// frame log's lines end before the other column's margin and the other half, and no text of the
// dial or the bars reaches the edge between the halves.
TEST(RefreshProgram, FourDigitRatesStayInsideEveryPatternAndHalf) {
    const struct {
        const char* screen;
        const char* key;
        bool across;  // halves side by side; else one above the other
    } layouts[] = {{"2048x768", "alt+h", true}, {"1024x1536", "alt+v", false}};
    for (const auto& layout : layouts) {
        RunOptions options;
        const std::string mode = std::string(layout.screen) + "@1000";
        options.environment = {{"OSTRIVAN_VIRTUAL_MODES", mode},
                               {"OSTRIVAN_VIRTUAL_DESKTOP", mode},
                               {"OSTRIVAN_VIRTUAL_FRAMES", "701"},
                               {"OSTRIVAN_CAPTURE_FRAMES", "600,650,700"}};
        options.hasScript = true;
        options.script = "dialog key " + std::string(layout.key) + "\nat 601 key Right\nat 651 key Right\n";
        const ProgramRun run = RunProgram(options);
        ASSERT_EQ(run.exitCode, 0) << run.standardError;
        for (const int frame : {600, 650, 700}) {
            Picture picture;
            ASSERT_TRUE(run.ReadFrame(static_cast<std::uint64_t>(frame), &picture));
            const int w = layout.across ? picture.width / 2 : picture.width;
            const int h = layout.across ? picture.height : picture.height / 2;
            for (int half = 0; half < 2; ++half) {
                const int x0 = layout.across ? half * w : 0, y0 = layout.across ? 0 : half * h;
                // Text ink: white on the dial's blue, black on the log's white and the bars.
                const auto ink = [&](int x, int y) {
                    const Rgb c = picture.at(x0 + x, y0 + y);
                    return frame == 600 ? c == Rgb{255, 255, 255} : (c.r < 100 && c.g < 100 && c.b < 100);
                };
                int atEdge = 0, inMargins = 0;
                for (int y = 0; y < h - 20; ++y) {  // above the overlay's line
                    atEdge += ink(w - 1, y) ? 1 : 0;
                    for (int x = 0; frame == 650 && x < w / 60; ++x) {  // each log column's first cell is blank
                        inMargins += ink(x, y) || ink(w / 2 + x, y) ? 1 : 0;
                    }
                }
                EXPECT_EQ(atEdge, 0) << layout.screen << " frame " << frame << " half " << half;
                EXPECT_EQ(inMargins, 0) << layout.screen << " frame " << frame << " half " << half;
            }
        }
    }
}

}  // namespace

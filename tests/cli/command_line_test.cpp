// The command line: what each form of it answers, and that the program acts on
// it before anything else runs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/cli/command_line.h"
#include "tests/support/run_program.h"

namespace {

// Keeps the parse result together with what the parser wrote to each stream, so a test can check
// standard output and standard error on their own.
struct Parsed {
    platform::CommandLine commandLine;
    std::string out;
    std::string err;
};

// Puts a program name in front because the parser takes argc/argv with the name in slot 0; for
// example {"--help"} reaches it as argc 2. The string streams keep every message off the real
// console.
Parsed Parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "ostrivan");
    std::ostringstream out, err;
    Parsed parsed;
    parsed.commandLine = platform::ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

// Used for the "exactly one line" checks on a real run's standard error.
int LineCount(const std::string& text) {
    return static_cast<int>(ostrivan_test::Lines(text).size());
}

// Help and version answer only a line that is right as a whole; the same mistake reads the same
// however it was typed.
TEST(CommandLine, RefusesWhatItDoesNotKnowInOneLineWithCode2) {
    // Each entry is a whole command line and the single line it must produce. Mistakes typed with
    // '=' or as a separate word map to the same text, and an unknown word wins over --help or
    // --version anywhere on the line.
    const struct {
        std::vector<const char*> arguments;
        const char* line;
    } refused[] = {
        {{"--bogus"}, "ostrivan: unknown option '--bogus' (see ostrivan --help)"},
        {{"-x"}, "ostrivan: unknown option '-x' (see ostrivan --help)"},
        {{"stray"}, "ostrivan: unexpected argument 'stray' (see ostrivan --help)"},
        {{"--version", "stray"}, "ostrivan: unexpected argument 'stray' (see ostrivan --help)"},
        {{"--help", "--bogus"}, "ostrivan: unknown option '--bogus' (see ostrivan --help)"},
        {{"--timing-log"}, "ostrivan: --timing-log needs a file name (see ostrivan --help)"},
        {{"--timing-log", ""}, "ostrivan: --timing-log needs a file name (see ostrivan --help)"},
        {{"--timing-log="}, "ostrivan: --timing-log needs a file name (see ostrivan --help)"},
        {{"--timing-log", " "}, "ostrivan: --timing-log needs a file name (see ostrivan --help)"},
        {{"--timing-log", "a.csv", "b.csv"}, "ostrivan: unexpected argument 'b.csv' (see ostrivan --help)"},
        {{"--timing-log", "a.csv", "--timing-log", "b.csv"},
         "ostrivan: --timing-log given more than once (see ostrivan --help)"},
        // An empty value after '=' is never filled from the next word, which would be overwritten.
        {{"--timing-log=", "precious.txt"}, "ostrivan: --timing-log needs a file name (see ostrivan --help)"},
        {{"--timing-log", "--help"}, "ostrivan: --timing-log needs a file name (see ostrivan --help)"},
        {{"-help"}, "ostrivan: unknown option '-help'; did you mean --help? (see ostrivan --help)"},
        {{"-timing-log=x"}, "ostrivan: unknown option '-timing-log=x'; did you mean --timing-log? (see ostrivan --help)"},
        {{"-hx"}, "ostrivan: unknown option '-hx' (see ostrivan --help)"},
        {{"--help=x"}, "ostrivan: --help takes no value (see ostrivan --help)"},
        {{"--help="}, "ostrivan: --help takes no value (see ostrivan --help)"},
        {{"--version=1"}, "ostrivan: --version takes no value (see ostrivan --help)"},
        {{"--bogus=1"}, "ostrivan: unknown option '--bogus' (see ostrivan --help)"},
        {{"--", "--help"}, "ostrivan: unexpected argument '--help' (see ostrivan --help)"},
    };
    // ASSERT rather than EXPECT because dereferencing an empty optional below would be undefined.
    // Comparing err to the line plus one newline proves only one line was written, and an empty
    // out proves nothing went to standard output.
    for (const auto& c : refused) {
        const Parsed parsed = Parse(c.arguments);
        ASSERT_TRUE(parsed.commandLine.exitCode.has_value()) << c.line;
        EXPECT_EQ(*parsed.commandLine.exitCode, 2) << c.line;
        EXPECT_EQ(parsed.err, std::string(c.line) + "\n");
        EXPECT_EQ(parsed.out, "");
    }
}

// The answer to --help or --version is the program's whole output: if standard output is full or
// closed, the command failed (exit 3, one line why) instead of claiming success.
TEST(CommandLine, AnAnswerThatCannotBeWrittenIsAnError) {
    // These cases run through a shell, because only redirection can make standard output full
    // (/dev/full) or closed (>&-) for the program.
    const struct {
        const char* command;
        const char* line;
    } cases[] = {
        {"--help >/dev/full", "ostrivan: standard output: No space left on device; the answer was not written"},
        {"--version >&-", "ostrivan: standard output: Bad file descriptor; the answer was not written"},
    };
    for (const auto& c : cases) {
        ostrivan_test::RunOptions options;
        options.program = "/bin/sh";
        // The binary path becomes the shell's $0 and is quoted in the script. The shell therefore
        // never splits the path, and only the redirection after it is parsed.
        options.arguments = {"-c", std::string("\"$0\" ") + c.command, OSTRIVAN_BINARY};
        const ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
        // Exit code 3 keeps a failed write apart from a refused command line (2) and from a real
        // answer (0).
        EXPECT_EQ(run.exitCode, 3) << c.command;
        EXPECT_EQ(ostrivan_test::Lines(run.standardError), std::vector<std::string>{c.line});
    }
}

// An empty exit code means the parser lets the program go on to run; with no arguments nothing is
// printed and no log is named.
TEST(CommandLine, NothingAndTheTimingLogLetTheProgramRun) {
    const Parsed none = Parse({});
    EXPECT_FALSE(none.commandLine.exitCode.has_value());
    EXPECT_EQ(none.commandLine.timingLog, "");
    EXPECT_EQ(none.out + none.err, "");

    // Values that start with '-' are kept as file names here. By contrast, "--timing-log --help"
    // in the refused table is treated as a missing name.
    const struct {
        std::vector<const char*> arguments;
        const char* file;
    } given[] = {{{"--timing-log", "t.csv"}, "t.csv"},
                 {{"--timing-log=t.csv"}, "t.csv"},
                 {{"--timing-log", "-"}, "-"},
                 {{"--timing-log=-x"}, "-x"}};
    for (const auto& c : given) {
        const Parsed parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.commandLine.exitCode.has_value()) << parsed.err;
        EXPECT_EQ(parsed.commandLine.timingLog, c.file);
    }
}

// The refresh and the warning's range: malformed values are refused in one line naming the value
// and what is wrong with it, and a good value reaches the run's options.
TEST(CommandLine, RefreshAndWarningRates) {
    // Only the middle of each message is listed; the loop adds "ostrivan: " and " (see ostrivan
    // --help)". "-130" is answered as a missing value, while "-" alone is read as a range whose
    // MIN is empty.
    const struct {
        std::vector<const char*> arguments;
        const char* line;
    } refused[] = {
        {{"--refresh"}, "--refresh needs a rate in Hz"},
        {{"--refresh="}, "--refresh needs a rate in Hz"},
        {{"--refresh", ""}, "--refresh needs a rate in Hz"},
        {{"--refresh", "0"}, "--refresh '0': the rate must be above 0"},
        {{"--refresh", "0.0"}, "--refresh '0.0': the rate must be above 0"},
        {{"--refresh", "10000.5"}, "--refresh '10000.5': the rate must be at most 10000"},
        {{"--refresh", "fast"}, "--refresh 'fast': the rate is not a number"},
        {{"--refresh", "1e3"}, "--refresh '1e3': the rate is not a number"},
        {{"--refresh", " 60"}, "--refresh ' 60': the rate is not a number"},
        {{"--refresh", "60."}, "--refresh '60.': the rate is not a number"},
        {{"--refresh", "inf"}, "--refresh 'inf': the rate is not a number"},
        {{"--refresh", "60", "--refresh", "144"}, "--refresh given more than once"},
        {{"--warning-rates"}, "--warning-rates needs MIN-MAX or auto"},
        {{"--warning-rates="}, "--warning-rates needs MIN-MAX or auto"},
        {{"--warning-rates", "130-40"}, "--warning-rates '130-40': MIN is above MAX"},
        {{"--warning-rates", "0-130"}, "--warning-rates '0-130': MIN must be above 0"},
        {{"--warning-rates", "40-10001"}, "--warning-rates '40-10001': MAX must be at most 10000"},
        {{"--warning-rates", "40"}, "--warning-rates '40': expected MIN-MAX or auto"},
        {{"--warning-rates", "-"}, "--warning-rates '-': MIN is not a number"},
        {{"--warning-rates", "40-"}, "--warning-rates '40-': MAX is not a number"},
        {{"--warning-rates", "-130"}, "--warning-rates needs MIN-MAX or auto"},
        {{"--refresh=", "60"}, "--refresh needs a rate in Hz"},
        {{"--warning-rates", "40-130-200"}, "--warning-rates '40-130-200': MAX is not a number"},
        {{"--warning-rates", "a-b"}, "--warning-rates 'a-b': MIN is not a number"},
        {{"--warning-rates", "AUTO"}, "--warning-rates 'AUTO': expected MIN-MAX or auto"},
    };
    // Every refusal must carry exit code 2 and write exactly one prefixed line.
    for (const auto& c : refused) {
        const Parsed parsed = Parse(c.arguments);
        ASSERT_TRUE(parsed.commandLine.exitCode.has_value()) << c.line;
        EXPECT_EQ(*parsed.commandLine.exitCode, 2) << c.line;
        EXPECT_EQ(parsed.err, "ostrivan: " + std::string(c.line) + " (see ostrivan --help)\n");
    }

    // refreshHz 0 stands for "no --refresh given". Standard and Automatic both keep 40-130 in the
    // options; only Range stores its own bounds, and scaling for auto happens later in
    // WarningRateRange.
    const struct {
        std::vector<const char*> arguments;
        double refreshHz;
        platform::WarningRates rates;
        double lowest, highest;
    } accepted[] = {
        {{}, 0, platform::WarningRates::Standard, 40, 130},
        {{"--refresh", "144"}, 144, platform::WarningRates::Standard, 40, 130},
        {{"--refresh=59.94"}, 59.94, platform::WarningRates::Standard, 40, 130},
        {{"--warning-rates", "auto", "--refresh", "240"}, 240, platform::WarningRates::Automatic, 40, 130},
        {{"--warning-rates=96-312"}, 0, platform::WarningRates::Range, 96, 312},
        {{"--warning-rates", "0.5-10000"}, 0, platform::WarningRates::Range, 0.5, 10000},
        {{"--warning-rates", "60-60"}, 0, platform::WarningRates::Range, 60, 60},
    };
    // The doubles are compared exactly, so a parsed text such as "59.94" must give the same double
    // as the literal.
    for (const auto& c : accepted) {
        const Parsed parsed = Parse(c.arguments);
        EXPECT_FALSE(parsed.commandLine.exitCode.has_value()) << parsed.err;
        const platform::RunOptions& options = parsed.commandLine.runOptions;
        EXPECT_EQ(options.refreshHz, c.refreshHz);
        EXPECT_EQ(options.warningRates, c.rates);
        EXPECT_EQ(options.lowestFps, c.lowest);
        EXPECT_EQ(options.highestFps, c.highest);
    }
}

// auto scales the standard range by the refresh over 60 Hz; a given range holds at any refresh.
TEST(CommandLine, TheWarningsRangeForARefresh) {
    // Options built by hand, so WarningRateRange is checked apart from parsing; the given range
    // 50-70 is chosen to differ from every scaled one.
    platform::RunOptions automatic, given;
    automatic.warningRates = platform::WarningRates::Automatic;
    given.warningRates = platform::WarningRates::Range;
    given.lowestFps = 50;
    given.highestFps = 70;
    // For auto, each bound is scaled by refresh/60. For example, at 144 Hz: 40*144/60 = 96 and
    // 130*144/60 = 312. At 500 Hz the bounds are not whole numbers, so they are written as
    // expressions.
    const struct {
        const platform::RunOptions* options;
        double refreshHz, lowest, highest;
    } cases[] = {
        {&automatic, 60, 40, 130},  // exactly the standard range
        {&automatic, 144, 96, 312},
        {&automatic, 240, 160, 520},
        {&automatic, 360, 240, 780},
        {&automatic, 500, 500.0 * 40 / 60, 500.0 * 130 / 60},
        {&automatic, 0, 40, 130},  // a mode that reports no rate keeps the standard range
        {&given, 240, 50, 70},
        {&given, 0, 50, 70},
    };
    // Both outputs start at 0, so an output the function never wrote would fail the check.
    for (const auto& c : cases) {
        double lowest = 0, highest = 0;
        platform::WarningRateRange(*c.options, c.refreshHz, &lowest, &highest);
        EXPECT_DOUBLE_EQ(lowest, c.lowest) << c.refreshHz;
        EXPECT_DOUBLE_EQ(highest, c.highest) << c.refreshHz;
    }
    double lowest = 0, highest = 0;
    // A default RunOptions behaves as the standard range even at 240 Hz, so scaling happens only
    // when auto was asked for.
    platform::WarningRateRange(platform::RunOptions{}, 240, &lowest, &highest);
    EXPECT_EQ(lowest, 40.0);
    EXPECT_EQ(highest, 130.0);
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    // The short and long forms must give the same answer: exit code 0, text that begins with the
    // usage line (rfind at 0 tests the prefix), and nothing on standard error.
    for (const char* help : {"--help", "-h"}) {
        const Parsed parsed = Parse({help});
        ASSERT_TRUE(parsed.commandLine.exitCode.has_value());
        EXPECT_EQ(*parsed.commandLine.exitCode, 0);
        EXPECT_EQ(parsed.out.rfind("Usage: ostrivan [OPTIONS]", 0), 0u) << parsed.out;
        for (const char* part : {"--version", "--timing-log FILE", "write a timing log of every presented frame to FILE",
                                 "Esc", "Horizontal span", "OSTRIVAN_PLATFORM=virtual", "OSTRIVAN_CAPTURE", "README"}) {
            EXPECT_NE(parsed.out.find(part), std::string::npos) << part;
        }
        EXPECT_EQ(parsed.err, "");
    }
    // The test program links the same version block as the tool.
    const Parsed version = Parse({"--version"});
    // Comparing the optional directly to 0 holds only when it has a value and that value is 0.
    EXPECT_EQ(version.commandLine.exitCode, 0);
    EXPECT_EQ(version.out, "ostrivan 1.4.2009.215\n");
}

TEST(CommandLine, TheProgramAnswersBeforeTheBackendStarts) {
    // A backend name that would stop the program shows the options are taken first.
    ostrivan_test::RunOptions options;
    // On its own, this backend name stops a run with exit code 2, as the program tests show. A
    // clean version answer here means the command line was handled first.
    options.environment = {{"OSTRIVAN_PLATFORM", "nonsense"}};
    options.arguments = {"--version"};
    ostrivan_test::ProgramRun run = ostrivan_test::RunProgram(options);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "ostrivan 1.4.2009.215\n");

    // With the environment cleared, the unknown option alone causes the refusal.
    options.environment = {};
    options.arguments = {"--frames", "10"};
    run = ostrivan_test::RunProgram(options);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(LineCount(run.standardError), 1) << run.standardError;
    // No captured files at all, not even the dialog's picture, so nothing was shown before the
    // refusal.
    EXPECT_TRUE(run.CapturedFiles().empty());
}

}  // namespace

// ostrivan-read's command line: the same rules and wording as the tool's, and no word ever read as
// the value of an option it was not given to.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "reader/cli/command_line.h"

namespace {

// Keeps the parse result together with everything written to each stream, so a test can check that
// a refusal wrote nothing to standard output.
struct Parsed {
    reader::CommandLine line;
    std::string out;
    std::string err;
};

Parsed Parse(std::vector<const char*> arguments) {
    // The program name goes in as argv[0], so the parser sees the test's words from index 1 on, as
    // it would in a real call.
    arguments.insert(arguments.begin(), "ostrivan-read");
    std::ostringstream out, err;
    Parsed parsed;
    parsed.line = reader::ParseCommandLine(static_cast<int>(arguments.size()), arguments.data(), out, err);
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

// Each refusal must give exit code 2, and exactly one line on stderr with the program prefix and
// the help hint.
TEST(ReaderCommandLine, RefusesInOneLineOfItsOwnWithCode2) {
    const struct {
        std::vector<const char*> arguments;
        const char* line;
    } refused[] = {
        // What a script's --plot=$UNSET *.jpg gives: the photo must not become the plot.
        {{"--plot=", "p.jpg", "q.jpg"}, "--plot needs a file name"},
        {{"--plot", "", "p.jpg"}, "--plot needs a file name"},
        {{"--plot= ", "p.jpg"}, "--plot needs a file name"},
        {{"p.jpg", "--plot"}, "--plot needs a file name"},
        {{"--plot", "--csv", "p.jpg"}, "--plot needs a file name"},
        {{"--plot", "-", "p.jpg"}, "--plot '-': standard output carries the report; name a file (./- for a file named -)"},
        {{"--plot", "a.png", "--plot=b.png", "p.jpg"}, "--plot given more than once"},
        {{"--bogus", "p.jpg"}, "unknown option '--bogus'"},
        {{"-help"}, "unknown option '-help'; did you mean --help?"},
        {{"-plot=x.png", "p.jpg"}, "unknown option '-plot=x.png'; did you mean --plot?"},
        {{"--help=x"}, "--help takes no value"},
        {{"--version=1"}, "--version takes no value"},
        {{"--csv=yes", "p.jpg"}, "--csv takes no value"},
        {{"--csv", "--json", "p.jpg"}, "--csv and --json: choose one of them"},
        {{"--csv"}, "no FILE given"},
        {{}, "no FILE given"},
        {{"--live", "/dev/video0", "p.jpg"}, "--live reads its SOURCE in place of FILEs; give no FILE with it"},
        {{"--live="}, "--live needs a SOURCE"},
        {{"--live", "-", "--duration"}, "--duration needs a number of seconds"},
        {{"--live", "-", "--until="}, "--until needs a number of milliseconds"},
        {{"--live", "-", "--live-size", "1280"}, "--live-size '1280': give WIDTHxHEIGHT, as 1280x720"},
        {{"--live", "-", "--live-size=0x720"}, "--live-size '0x720': give WIDTHxHEIGHT, as 1280x720"},
        {{"--live", "-", "--live-rate", "0"}, "--live-rate '0': give frames per second, as 30 or 30000/1001"},
        {{"--live", "-", "--live-rate", "30/0"}, "--live-rate '30/0': give frames per second, as 30 or 30000/1001"},
        {{"--live", "-", "--duration", "0"}, "--duration '0': give seconds above 0, as 60"},
        {{"--live", "-", "--until", "1e3"}, "--until '1e3': give milliseconds above 0, as 0.5"},
        {{"--live", "-", "--until", "nan"}, "--until 'nan': give milliseconds above 0, as 0.5"},
        {{"--duration", "5", "p.mp4"}, "--duration is for --live SOURCE"},
        {{"--live-format", "mjpeg", "p.mp4"}, "--live-format is for --live SOURCE"},
    };
    // The leading explanation is the case's own line, so any failure names the case that broke.
    for (const auto& c : refused) {
        const Parsed parsed = Parse(c.arguments);
        ASSERT_TRUE(parsed.line.exitCode.has_value()) << c.line;
        EXPECT_EQ(*parsed.line.exitCode, 2) << c.line;
        EXPECT_EQ(parsed.err, "ostrivan-read: " + std::string(c.line) + " (see ostrivan-read --help)\n");
        EXPECT_EQ(parsed.out, "");
    }
}

TEST(ReaderCommandLine, TakesFilesAndOptionsAsWritten) {
    // Options and files may come in any order, and both the "--plot X" and "--plot=X" forms are
    // accepted.
    const Parsed plain = Parse({"--csv", "a.jpg", "--plot=lag.png", "b.mp4"});
    EXPECT_FALSE(plain.line.exitCode.has_value()) << plain.err;
    EXPECT_TRUE(plain.line.csv);
    EXPECT_EQ(plain.line.plot, "lag.png");
    EXPECT_EQ(plain.line.files, (std::vector<std::string>{"a.jpg", "b.mp4"}));

    // After "--" a file may be named like an option; "./-" is a file named "-".
    const Parsed dashes = Parse({"--plot", "./-", "--", "--json", "-x.jpg"});
    EXPECT_FALSE(dashes.line.exitCode.has_value()) << dashes.err;
    EXPECT_FALSE(dashes.line.json);
    EXPECT_EQ(dashes.line.plot, "./-");
    EXPECT_EQ(dashes.line.files, (std::vector<std::string>{"--json", "-x.jpg"}));

    // "-" is standard input; the device's settings are passed on as written.
    const Parsed live = Parse({"--live", "-", "--live-size=1280x720", "--live-rate", "30000/1001", "--live-format",
                               "mjpeg", "--duration", "2.5", "--until=0.5", "--json"});
    EXPECT_FALSE(live.line.exitCode.has_value()) << live.err;
    EXPECT_EQ(live.line.live, "-");
    EXPECT_EQ(live.line.liveSize, "1280x720");
    EXPECT_EQ(live.line.liveRate, "30000/1001");
    EXPECT_EQ(live.line.liveFormat, "mjpeg");
    EXPECT_EQ(live.line.durationSeconds, 2.5);
    EXPECT_EQ(live.line.untilMs, 0.5);
    EXPECT_TRUE(live.line.files.empty());

    // The short -h gives exit code 0 and the usage on standard output, starting with the usage
    // line.
    const Parsed help = Parse({"-h"});
    EXPECT_EQ(help.line.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: ostrivan-read [OPTIONS] [FILE...]", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--plot FILE"), std::string::npos) << help.out;
    const Parsed version = Parse({"--version"});
    EXPECT_EQ(version.line.exitCode, 0);
    EXPECT_EQ(version.out, "ostrivan-read 1.4.2009.215\n");
}

}  // namespace

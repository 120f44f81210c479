/*
 * Turns ostrivan-read's arguments into a CommandLine and decides whether the process ends at once.
 * ParseCommandLine first runs every word through platform::FirstArgumentProblem with Rules(), and
 * only if that finds nothing does CLI11 parse them. --plot and --live are copied out only when
 * given, and --duration and --until go through PositiveNumber. Problem then checks how the options
 * combine, unless help or version was asked for. A refusal goes to err as one FormatReaderLine
 * line with exit code 2, and help or version goes to out with exit code 0; otherwise exitCode
 * stays unset.
 */
#include "reader/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <utility>

#include "platform/cli/argument_rules.h"
#include "platform/cli/command_line.h"
#include "platform/cli/usage_first.h"
#include "platform/core/error_line.h"

namespace reader {

namespace {

// The options, for the checks every word goes through before CLI11 reads the line. A new option
// is added here and to the CLI11 app below.
const platform::ArgumentRules& Rules() {
    // Going by the CLI11 app below, the first list holds the options given on their own and the
    // second those taking a value; the pairs give words naming the value of each value-taking
    // option except --plot.
    static const platform::ArgumentRules rules{
        {"-h", "--help", "--version", "--csv", "--json"},
        {"--plot", "--live", "--live-size", "--live-rate", "--live-format", "--duration", "--until"},
        true,
        {{"--live", "a SOURCE"},
         {"--live-size", "a size (WIDTHxHEIGHT)"},
         {"--live-rate", "frames per second"},
         {"--live-format", "a format's name"},
         {"--duration", "a number of seconds"},
         {"--until", "a number of milliseconds"}}};
    return rules;
}

std::string VersionLine() {
    // The same version block as the tool's, under this program's own name.
    const std::string line = platform::VersionLine();
    // Keeps everything from the platform line's first space on and puts this program's name before
    // it.
    return "ostrivan-read" + line.substr(line.find(' '));
}

// WIDTHxHEIGHT, both whole numbers from 1 to 99999.
bool IsSize(const std::string& text) {
    // The leading 1-9 rules out zero and leading zeros: "1280x720" matches, while "0x720",
    // "01280x720" and "1280X720" do not.
    static const std::regex size("[1-9][0-9]{0,4}x[1-9][0-9]{0,4}");
    return std::regex_match(text, size);
}

// Frames per second: a whole or decimal number, or a fraction as cameras state them (30000/1001).
bool IsRate(const std::string& text) {
    static const std::regex rate("([0-9]{1,4}(\\.[0-9]{1,6})?|[1-9][0-9]{0,6}/[1-9][0-9]{0,6})");
    if (!std::regex_match(text, rate)) {
        return false;
    }
    // Both numbers of a fraction start with 1-9, so every matching fraction is above 0. Only the
    // decimal form can be zero ("0" or "0.000"), and stod is reached only for that form.
    return text.find('/') != std::string::npos || std::stod(text) > 0;
}

// A plain decimal number above 0 (no sign, exponent, infinity or NaN); nothing otherwise.
std::optional<double> PositiveNumber(const std::string& text) {
    // Matches "60", "60.", "0.5" and ".5"; a sign, exponent, "inf" or "nan" fails the pattern
    // before stod runs.
    static const std::regex number("[0-9]{1,9}(\\.[0-9]{0,9})?|\\.[0-9]{1,9}");
    if (!std::regex_match(text, number)) {
        return std::nullopt;
    }
    const double value = std::stod(text);
    // "0" and "0.000" pass the pattern but are refused here.
    return value > 0 ? std::optional<double>(value) : std::nullopt;
}

// Returns an empty string when the options fit together, else the first refusal in this order:
// both formats, a --plot of "-", the --live checks, options that need --live, then no FILE. Only
// the exact word "-" is refused for --plot, so "./-" passes.
std::string Problem(const CommandLine& line) {
    if (line.csv && line.json) {
        return "--csv and --json: choose one of them";
    }
    if (line.plot && *line.plot == "-") {
        // Standard output carries the report; "-" never names a file of that name either.
        return "--plot '-': standard output carries the report; name a file (./- for a file named -)";
    }
    if (line.live) {
        if (!line.files.empty()) {
            return "--live reads its SOURCE in place of FILEs; give no FILE with it";
        }
        if (!line.liveSize.empty() && !IsSize(line.liveSize)) {
            return "--live-size " + platform::QuotedValue(line.liveSize, 40) + ": give WIDTHxHEIGHT, as 1280x720";
        }
        if (!line.liveRate.empty() && !IsRate(line.liveRate)) {
            return "--live-rate " + platform::QuotedValue(line.liveRate, 40) +
                   ": give frames per second, as 30 or 30000/1001";
        }
        return {};
    }
    // When several of these are given without --live, the first in this table is the one named.
    // For example, --duration 5 --live-size 640x480 gives "--live-size is for --live SOURCE".
    const std::pair<const char*, bool> liveOnly[] = {{"--live-size", !line.liveSize.empty()},
                                                      {"--live-rate", !line.liveRate.empty()},
                                                      {"--live-format", !line.liveFormat.empty()},
                                                      {"--duration", line.durationSeconds.has_value()},
                                                      {"--until", line.untilMs.has_value()}};
    for (const auto& [option, given] : liveOnly) {
        if (given) {
            return std::string(option) + " is for --live SOURCE";
        }
    }
    // Reached only without --live, because the --live branch returns above.
    if (line.files.empty()) {
        return "no FILE given";
    }
    return {};
}

}  // namespace

std::string FormatReaderLine(const std::string& text) {
    return "ostrivan-read: " + platform::EscapeForLine(text, platform::kMaxErrorLine);
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine result;
    CLI::App app{"Reads the frame counter, time code, rate and warning of every display in photos and videos of the "
                 "Ostrivan patterns, and the lag between two displays.",
                 "ostrivan-read"};
    bool help = false, version = false;
    std::string plot;
    app.formatter(std::make_shared<platform::UsageFirst>());
    // With no arguments, CLI11 removes its own help flag. -h/--help then becomes the plain flag
    // below, so help is printed only after the checks, at the end.
    app.set_help_flag();
    app.add_flag("-h,--help", help, "show this help and exit");
    app.add_option("FILE", result.files,
                   "photos (PNG, JPEG, BMP, TIFF, WebP, PPM) or videos (MP4, MKV, WebM, MOV): every decoded frame is "
                   "one picture")
        ->type_name("FILE");
    app.footer("A picture may show the displays in a room, in frames of any colour, or be the screen itself: a "
               "screenshot, the tool's captured frame or a capture card's frame (HDMI to USB), one screen or two side "
               "by side or stacked as in the span layouts. The plot is written whole or not at all, and never over one "
               "of the FILEs.");
    app.add_flag("--csv", result.csv, "one CSV record per picture and display");
    app.add_flag("--json", result.json, "one JSON record per picture and display, then the summary");
    CLI::Option* plotOption =
        app.add_option("--plot", plot, "write the lag's histogram and the lag over time to this PNG file")
            ->type_name("FILE");
    std::string live;
    CLI::Option* liveOption =
        app.add_option("--live", live,
                       "read a camera or capture card (/dev/video0), standard input (-), a FIFO, a file still being "
                       "written or a stream FFmpeg opens (tcp://127.0.0.1:PORT?listen) as it comes, in place of FILEs")
            ->type_name("SOURCE");
    app.add_option("--live-size", result.liveSize, "the frame size asked of the --live device")->type_name("WxH");
    app.add_option("--live-rate", result.liveRate, "the frame rate asked of the --live device")->type_name("FPS");
    app.add_option("--live-format", result.liveFormat,
                   "the --live device's pixel or compression format (mjpeg, yuyv422...)")
        ->type_name("NAME");
    // Read as text so that PositiveNumber's stricter grammar decides, rather than CLI11's number
    // conversion.
    std::string duration, until;
    CLI::Option* durationOption =
        app.add_option("--duration", duration, "end the --live reading after this many seconds")->type_name("SECONDS");
    CLI::Option* untilOption =
        app.add_option("--until", until,
                       "end the --live reading once the lag's 95% confidence interval is narrower than +-MS (and at "
                       "least 100 readings)")
            ->type_name("MS");
    app.add_flag("--version", version, "show the version and exit");

    // A problem found here skips CLI11 entirely and becomes the refusal.
    std::string failure = platform::FirstArgumentProblem(argc, argv, Rules());
    if (failure.empty()) {
        try {
            app.parse(argc, argv);
            if (plotOption->count() > 0) {
                result.plot = plot;
            }
            if (liveOption->count() > 0) {
                result.live = live;
            }
            if (durationOption->count() > 0) {
                result.durationSeconds = PositiveNumber(duration);
                if (!result.durationSeconds) {
                    failure = "--duration " + platform::QuotedValue(duration, 40) + ": give seconds above 0, as 60";
                }
            }
            // Only the first bad value of --duration and --until is reported; after a bad
            // --duration, untilMs stays unset.
            if (untilOption->count() > 0 && failure.empty()) {
                result.untilMs = PositiveNumber(until);
                if (!result.untilMs) {
                    failure = "--until " + platform::QuotedValue(until, 40) + ": give milliseconds above 0, as 0.5";
                }
            }
        } catch (const CLI::ParseError& error) {
            // The words were checked above; whatever CLI11 still refuses is said in one line.
            failure = error.what();
        }
    }
    // --help or --version alone needs no FILE. A failure from the parsing above is still refused,
    // even with --help.
    if (failure.empty() && !help && !version) {
        failure = Problem(result);
    }
    // A refusal wins over help, and help wins over version: --help --version prints only the help.
    if (!failure.empty()) {
        err << FormatReaderLine(failure + " (see ostrivan-read --help)") << "\n";
        result.exitCode = 2;
    } else if (help) {
        out << app.help();
        result.exitCode = 0;
        result.answer = "the help";
    } else if (version) {
        out << VersionLine() << "\n";
        result.exitCode = 0;
        result.answer = "the version";
    }
    return result;
}

}  // namespace reader

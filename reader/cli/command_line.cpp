#include "reader/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

#include "platform/cli/argument_rules.h"
#include "platform/cli/command_line.h"
#include "platform/cli/usage_first.h"
#include "platform/core/error_line.h"

namespace reader {

namespace {

// The options, for the checks every word goes through before CLI11 reads the line. A new option
// is added here and to the CLI11 app below.
const platform::ArgumentRules& Rules() {
    static const platform::ArgumentRules rules{{"-h", "--help", "--version", "--csv", "--json"}, {"--plot"}, true, {}};
    return rules;
}

std::string VersionLine() {
    // The same version block as the tool's, under this program's own name.
    const std::string line = platform::VersionLine();
    return "ostrivan-read" + line.substr(line.find(' '));
}

std::string Problem(const CommandLine& line) {
    if (line.csv && line.json) {
        return "--csv and --json: choose one of them";
    }
    if (line.plot && *line.plot == "-") {
        // Standard output carries the report; "-" never names a file of that name either.
        return "--plot '-': standard output carries the report; name a file (./- for a file named -)";
    }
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
    app.add_flag("--version", version, "show the version and exit");

    std::string failure = platform::FirstArgumentProblem(argc, argv, Rules());
    if (failure.empty()) {
        try {
            app.parse(argc, argv);
            if (plotOption->count() > 0) {
                result.plot = plot;
            }
        } catch (const CLI::ParseError& error) {
            // The words were checked above; whatever CLI11 still refuses is said in one line.
            failure = error.what();
        }
    }
    if (failure.empty() && !help && !version) {
        failure = Problem(result);
    }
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

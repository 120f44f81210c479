// ostrivan-read's command line: the options, the files, and the answers to --help and --version.
// The words follow the same rules as the tool's (platform/cli/argument_rules.h), and refusals are
// worded as the tool words them.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace reader {

struct CommandLine {
    // Set when the process must end now: 0 after --help or --version (the answer has gone to out),
    // 2 after a refusal (its one line has gone to err).
    std::optional<int> exitCode;
    // What went to out when exitCode is 0: "the help" or "the version", for a message if it was lost.
    std::string answer;
    std::vector<std::string> files;
    bool csv = false;
    bool json = false;
    std::optional<std::string> plot;  // the file --plot names
    // --live SOURCE: a camera, capture card or stream read as it comes, in place of FILEs.
    std::optional<std::string> live;
    std::string liveSize, liveRate, liveFormat;  // passed to the source when given
    std::optional<double> durationSeconds;       // --duration: end the live reading after this long
    std::optional<double> untilMs;               // --until: end once the lag's 95% interval is within +-this
};

// Parses argv (argv[0] is the program's name); checks no file, only the words.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// "ostrivan-read: TEXT" as one line, escaped and bounded like the tool's error lines.
std::string FormatReaderLine(const std::string& text);

}  // namespace reader

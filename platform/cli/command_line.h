// The program's command line, taken before the backend starts: --help and
// --version answer at once, --timing-log passes its file on to the platform
// through the environment, and anything else is refused. With no arguments
// nothing changes and the program runs as it always does.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "platform/cli/run_options.h"

namespace platform {

struct CommandLine {
    // Set when the process must end now: 0 after --help or --version, 2 after a bad option or a
    // stray argument (whose one-line reason has then been written to err).
    std::optional<int> exitCode;
    // The file --timing-log names; empty when it was not given.
    std::string timingLog;
    // --refresh and --warning-rates; the defaults when they were not given.
    RunOptions runOptions;
};

// Parses argv (argv[0] is the program's name). Help and version go to out, errors to err.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// "ostrivan 1.4.2009.215": the four numbers of the file version in the executable's own version
// block, the block the settings dialog reads; "ostrivan 0.0.0.0" when the block cannot be read,
// as the dialog then shows Version 0.0.
std::string VersionLine();

// Parses the process's command line and acts on it: exits when it asks for that, and otherwise
// sets OSTRIVAN_TIMING_LOG when --timing-log was given and the run's options.
void ApplyCommandLine(int argc, char** argv);

}  // namespace platform

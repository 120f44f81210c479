// The command line, parsed with CLI11.
#include "platform/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/cli/argument_rules.h"
#include "platform/cli/usage_first.h"
#include "platform/core/error_line.h"
#include "platform/core/exit_codes.h"
#include "platform/core/standard_output.h"
#include "platform/version.h"

namespace platform {

namespace {

constexpr char kDescription[] =
    "Ostrivan: a full-screen display-latency test tool. Every frame shows a running time code in\n"
    "milliseconds, a five-digit frame counter and the measured frame rate. Photograph two displays\n"
    "at once (1/1000 s or faster): the difference between their time codes is the lag between them.\n"
    "A settings dialog opens first: pick a resolution and a layout, then press Start.\n"
    "The output takes the chosen size's default refresh unless --refresh picks another.";

constexpr char kFooterStart[] =
    "Keys and mouse on the output:\n"
    "  Right, Enter, Space, left button    next pattern (clock dial, frame log, moving bars)\n"
    "  Left, Backspace, right button       previous pattern\n"
    "  Esc                                 quit\n"
    "\n"
    "Layouts (chosen in the dialog):\n"
    "  Clone             one picture; let the system mirror the two displays\n"
    "  Horizontal span   a desktop of two displays side by side; each half gets its own copy\n"
    "  Vertical span     the same for two displays stacked one above the other\n"
    "\n"
    "Environment:\n"
    "  OSTRIVAN_PLATFORM=virtual    run headless on an in-memory display, deterministically\n"
    "  OSTRIVAN_VIRTUAL_MODES       the headless display's 16-bit modes, e.g. 800x600@60,1024x768@60\n"
    "  OSTRIVAN_VIRTUAL_DESKTOP     the headless desktop mode, e.g. 1024x768@60\n"
    "  OSTRIVAN_VIRTUAL_CLOCK       the headless millisecond clock at start\n"
    "  OSTRIVAN_VIRTUAL_FRAMES      headless frames before the output closes (600)\n"
    "  OSTRIVAN_SCRIPT              a headless input script (keys, clicks, stalls)\n"
    "  OSTRIVAN_CAPTURE             a folder for PNG pictures of the dialog and the frames\n"
    "  OSTRIVAN_CAPTURE_FRAMES      which frames to capture, e.g. 0,5,10-20\n"
    "  OSTRIVAN_VIRTUAL_FAIL        injected failures, Name or Name@K\n"
    "  OSTRIVAN_TIMING_LOG          the file --timing-log names\n"
    "  OSTRIVAN_X_PRESENT=off       on X, present onto the window, paced by a timer, not by X Present\n"
    "  OSTRIVAN_DEBUG=1             on a real display, show the debug lines (processor masks)\n"
    "\n";

// The README that came with this copy: the installed one beside the program's prefix, or the
// source tree's when the program runs from a build folder inside it.
std::string ReadmeLocation() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = program.parent_path();
        for (const std::filesystem::path& candidate :
             {folder / ".." / "share" / "doc" / "ostrivan" / "README.md", folder / ".." / "README.md"}) {
            if (std::filesystem::is_regular_file(candidate, error)) {
                return std::filesystem::weakly_canonical(candidate, error).string();
            }
        }
    }
    return "README.md in the program's source tree, or share/doc/ostrivan/README.md where it is installed";
}

// The options, for the checks every word goes through before CLI11 reads the line. A new option
// is added here and to the CLI11 app below.
const ArgumentRules& Rules() {
    static const ArgumentRules rules{{"-h", "--help", "--version"},
                                     {"--timing-log", "--refresh", "--warning-rates"},
                                     false,
                                     {{"--refresh", "a rate in Hz"}, {"--warning-rates", "MIN-MAX or auto"}}};
    return rules;
}

}  // namespace

std::string VersionLine() {
    // The running program's own file, whatever the length of the path it was started by.
    const char* self = "/proc/self/exe";
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(self, &handle);
    std::vector<std::uint8_t> block(size);
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    DWORD high = 0, low = 0;
    if (size > 0 && GetFileVersionInfoA(self, handle, size, block.data()) &&
        VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&info), &length) &&
        length >= sizeof(VS_FIXEDFILEINFO)) {
        high = info->dwFileVersionMS;
        low = info->dwFileVersionLS;
    }
    return "ostrivan " + std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
           std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine result;
    CLI::App app(kDescription, "ostrivan");
    app.formatter(std::make_shared<UsageFirst>());
    // Help and version are plain flags, answered only once the whole line has been read: a stray
    // argument beside them is refused as it is anywhere else.
    bool help = false, version = false;
    app.set_help_flag();
    app.add_flag("-h,--help", help, "show this help and exit");
    app.add_flag("--version", version, "show the version and exit");
    app.add_option("--timing-log", result.timingLog,
                   "write a timing log of every presented frame to FILE (- for standard output)")
        ->type_name("FILE");
    std::string refresh, warningRates;
    CLI::Option* refreshOption =
        app.add_option("--refresh", refresh, "run the output at this refresh rate (the nearest mode within 0.5 Hz)")
            ->type_name("HZ");
    CLI::Option* ratesOption =
        app.add_option("--warning-rates", warningRates,
                       "frame rates the Warning accepts (40-130); auto: 40-130 x refresh / 60")
            ->type_name("MIN-MAX|auto");
    app.footer(std::string(kFooterStart) + "More: " + ReadmeLocation());
    std::string failure = FirstArgumentProblem(argc, argv, Rules());
    if (failure.empty()) {
        try {
            app.parse(argc, argv);
        } catch (const CLI::ParseError& error) {
            // The words were checked above; whatever CLI11 still refuses is said in one line.
            failure = error.what();
        }
    }
    // The values are checked here, in the program's own words, once the line has parsed.
    std::string reason;
    if (failure.empty() && refreshOption->count() > 0) {
        if (refresh.empty()) {
            failure = "--refresh needs a rate in Hz";
        } else if (!ParseRefreshRate(refresh, &result.runOptions.refreshHz, &reason)) {
            failure = "--refresh " + QuotedValue(refresh) + ": " + reason;
        }
        result.runOptions.refreshText = refresh;
    }
    if (failure.empty() && ratesOption->count() > 0) {
        if (warningRates.empty()) {
            failure = "--warning-rates needs MIN-MAX or auto";
        } else if (!ParseWarningRates(warningRates, &result.runOptions, &reason)) {
            failure = "--warning-rates " + QuotedValue(warningRates) + ": " + reason;
        }
    }
    if (!failure.empty()) {
        // One line, as a shell user expects of a refused option; the help says the rest.
        err << FormatErrorLine(failure + " (see ostrivan --help)") << "\n";
        result.exitCode = kExitBadSettings;
    } else if (help) {
        out << app.help();
        result.exitCode = 0;
    } else if (version) {
        out << VersionLine() << "\n";
        result.exitCode = 0;
    }
    return result;
}

void ApplyCommandLine(int argc, char** argv) {
    std::ostringstream answer;
    const CommandLine commandLine = ParseCommandLine(argc, argv, answer, std::cerr);
    if (commandLine.exitCode) {
        // The answer is the program's whole output: if it did not arrive, the command failed.
        if (!answer.str().empty() && !WriteStandardOutput(answer.str(), "the answer")) {
            std::exit(kExitWriteFailed);
        }
        std::exit(*commandLine.exitCode);
    }
    SetRunOptions(commandLine.runOptions);
    if (!commandLine.timingLog.empty()) {
        // The platform reads only the variable, so the option and the variable are one setting.
        setenv("OSTRIVAN_TIMING_LOG", commandLine.timingLog.c_str(), 1);
    }
}

}  // namespace platform

// ostrivan-read [options] FILE...: reads what each display shows in photos and videos of the
// tool's patterns, and the lag between two displays.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/error_line.h"
#include "platform/core/stop_signals.h"
#include "reader/cli/command_line.h"
#include "reader/lag.h"
#include "reader/memory_reuse.h"
#include "reader/plot.h"
#include "reader/read_displays.h"
#include "reader/read_files.h"
#include "reader/report.h"

namespace {

// Exit codes: nothing could be read from any file; a bad option or plot path; output (the
// report on standard output, or the plot) could not be written.
constexpr int kNothingRead = 1;
constexpr int kBadOption = 2;
constexpr int kCannotWrite = 3;

// One line on standard error; names and reasons may hold any bytes, so they are shown escaped.
void Complain(const std::string& text) {
    std::string line = platform::EscapeForLine(text, 400);
    std::fprintf(stderr, "ostrivan-read: %s\n", line.c_str());
    std::fflush(stderr);
}

// Why the plot could not be written to path, checked before any picture is read (empty: it can).
std::string PlotPathProblem(const std::string& path) {
    if (path.find_first_not_of(" \t\n\r\v\f") == std::string::npos) {
        return "--plot needs a file name";
    }
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            return "--plot " + platform::QuotedValue(path, platform::kMaxShownPath) + ": is a directory";
        }
        if (access(path.c_str(), W_OK) != 0) {
            return "--plot " + platform::QuotedValue(path, platform::kMaxShownPath) + ": " + std::strerror(errno);
        }
        return {};
    }
    const std::string::size_type slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat folderInfo {};
    const int problem = stat(folder.c_str(), &folderInfo) != 0 ? errno
                        : !S_ISDIR(folderInfo.st_mode)          ? ENOTDIR
                        : access(folder.c_str(), W_OK | X_OK) != 0 ? errno
                                                                   : 0;
    if (problem != 0) {
        return "--plot " + platform::QuotedValue(path, platform::kMaxShownPath) + ": " + std::strerror(problem);
    }
    return {};
}

// Ctrl-C and TERM stop the reading between two records, never inside one: a CSV or JSON reader
// downstream must not get half a line. The signal is then raised again with its own action, so
// the caller still sees the program was interrupted.
void StopHereIfAsked() {
    const int signalNumber = platform::TakeStopSignal();
    if (signalNumber == 0) {
        return;
    }
    std::fflush(stdout);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

// The reason the first flush of standard output failed (0: none has).
int g_outputErrno = 0;

// Sends what is buffered on its way, keeping the reason of the first failure.
void FlushStandardOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 && g_outputErrno == 0) {
        g_outputErrno = errno != 0 ? errno : EIO;
    }
}

// Whether everything written to standard output arrived; one line says so when it did not.
bool StandardOutputWritten(const char* what) {
    FlushStandardOutput();
    if (g_outputErrno == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    Complain(std::string("standard output: ") + (g_outputErrno != 0 ? std::strerror(g_outputErrno) : "write failed") +
             "; " + what + " was not written");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe (ostrivan-read ... | head) is a failed write, reported, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    std::ostringstream answer;
    const reader::CommandLine line = reader::ParseCommandLine(argc, argv, answer, std::cerr);
    if (line.exitCode) {
        if (!answer.str().empty()) {
            std::fputs(answer.str().c_str(), stdout);
            return StandardOutputWritten(line.answer.c_str()) ? *line.exitCode : kCannotWrite;
        }
        return *line.exitCode;
    }
    const std::vector<std::string>& files = line.files;
    const bool csv = line.csv, json = line.json;
    const bool plotGiven = line.plot.has_value();
    const std::string plot = line.plot.value_or("");
    if (plotGiven) {
        if (const std::string problem = PlotPathProblem(plot); !problem.empty()) {
            Complain(problem);
            return kBadOption;
        }
    }

    platform::CatchStopSignals(platform::RepeatedStop::Waits);
    reader::KeepFreedMemoryForReuse();
    reader::Report report(csv ? reader::ReportFormat::Csv : json ? reader::ReportFormat::Json : reader::ReportFormat::Text,
                          stdout);
    reader::LagStatistics statistics;
    bool anythingRead = false;
    reader::ReadFiles(
        files, reader::ReadingLanes(), reader::Options{},
        [&](const std::string& file, const reader::PictureReading& picture) {
            StopHereIfAsked();
            for (const auto& d : picture.displays) {
                anythingRead = anythingRead || d.status == reader::Status::Read;
            }
            report.Picture(file, picture.index, picture.video, picture.displays);
            statistics.Add(picture.displays);
        },
        [&](const std::string& file, const std::string& error) {
            StopHereIfAsked();
            if (!error.empty()) {
                Complain(file + ": " + error);
                report.FileError(file, error);
            }
            FlushStandardOutput();
        });
    StopHereIfAsked();
    const reader::LagSummary summary = statistics.Summary();
    report.Finish(summary);
    const bool reportWritten = StandardOutputWritten("the report");
    if (plotGiven && !reader::WritePlot(plot, summary)) {
        Complain("--plot " + platform::QuotedValue(plot, platform::kMaxShownPath) + ": the plot cannot be written");
        return kCannotWrite;
    }
    if (!reportWritten) {
        return kCannotWrite;
    }
    return anythingRead ? 0 : kNothingRead;
}

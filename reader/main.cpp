// ostrivan-read [options] FILE...: reads what each display shows in photos and videos of the
// tool's patterns, and the lag between two displays.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/error_line.h"
#include "platform/core/stop_signals.h"
#include "platform/files/output_file.h"
#include "reader/cli/command_line.h"
#include "reader/lag.h"
#include "reader/live/live_reading.h"
#include "reader/live/status_line.h"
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

// Ends the process by the stop signal that came, with its own action, so the caller still sees
// the program was interrupted.
[[noreturn]] void EndBySignal(int signalNumber) {
    std::fflush(stdout);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
    std::_Exit(128 + signalNumber);
}

// The reason the first flush of standard output failed (0: none has).
int g_outputErrno = 0;

// Where standard output is a file, the end of its last whole record.
platform::files::RecordEnds* g_recordEnds = nullptr;

// Sends what is buffered on its way, keeping the reason of the first failure. Whole records only
// are ever flushed here; after a failure the file is cut back to the last of them and nothing
// more goes there, so a CSV or JSON reader never meets half a record.
void FlushStandardOutput() {
    if (g_outputErrno != 0) {
        return;
    }
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        if (g_recordEnds != nullptr) {
            g_recordEnds->Whole();
        }
        return;
    }
    g_outputErrno = errno != 0 ? errno : EIO;
    if (g_recordEnds != nullptr) {
        g_recordEnds->CutBack();
    }
    // What is still to come is dropped rather than written after a gap.
    const int nothing = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, STDOUT_FILENO);
        close(nothing);
    }
    std::clearerr(stdout);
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

// The fewest readings --until stops on: fewer leave the interval itself too uncertain.
constexpr int kFewestForUntil = 100;

// Reads the live source until it ends, a stop signal, --duration or --until; a stop signal ends
// the reading as its end would (the summary, the JSON document closed, the plot), as Ctrl-C is the
// ordinary way to end it.
// Gives the camera frames skipped; nothing when the source could not be opened (said in one line).
std::optional<std::int64_t> ReadLive(const reader::CommandLine& line, reader::Report& report,
                                     reader::LagStatistics& statistics, bool& anythingRead) {
    reader::LiveRequest request;
    request.source = *line.live;
    request.size = line.liveSize;
    request.rate = line.liveRate;
    request.format = line.liveFormat;
    const auto start = std::chrono::steady_clock::now();
    bool enough = false;
    reader::LiveCounters counters;
    reader::LiveTally tally;
    reader::StatusLine status(stderr, isatty(STDERR_FILENO) == 1);
    const bool stdoutOnTerminal = isatty(STDOUT_FILENO) == 1;
    const auto statusText = [&] {
        return tally.Text(std::chrono::steady_clock::now() - start, counters.seen, counters.read, counters.skipped,
                          statistics.Running());
    };
    reader::LiveReadingCalls calls;
    calls.picture = [&](const reader::PictureReading& picture) {
        for (const auto& d : picture.displays) {
            anythingRead = anythingRead || d.status == reader::Status::Read;
        }
        // Lines on the same terminal go above the status line, which is drawn again below them.
        if (stdoutOnTerminal) {
            status.Clear();
        }
        report.Picture(*line.live, picture.index, true, picture.displays);
        // Another program may follow the records as they come.
        FlushStandardOutput();
        statistics.Add(picture.displays);
        tally.Add(picture.displays);
        if (stdoutOnTerminal) {
            status.Draw(statusText(), true);
        }
        if (line.untilMs) {
            const reader::RunningLag running = statistics.Running();
            enough = enough || (running.read >= kFewestForUntil && running.halfWidth95 &&
                                *running.halfWidth95 < *line.untilMs);
        }
    };
    calls.keepGoing = [&] {
        // A stop signal ends a live reading as its stream's end would; so does standard output
        // that can no longer be written, when no plot waits for the readings.
        if (platform::TakeStopSignal() != 0 || (g_outputErrno != 0 && !line.plot)) {
            enough = true;
        }
        if (line.durationSeconds &&
            std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(*line.durationSeconds)) {
            enough = true;
        }
        status.Draw(statusText());
        return !enough;
    };
    const reader::LiveResult result =
        reader::ReadLive(request, reader::ReadingLanes(), reader::Options{}, calls, counters);
    status.Clear();
    if (!result.error.empty()) {
        Complain(*line.live + ": " + result.error);
        report.FileError(*line.live, result.error);
        if (!result.opened) {
            return std::nullopt;
        }
    }
    return counters.skipped.load();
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
    // Every output is checked before anything is read: a plot that could not be written, or one
    // that would replace a photo being read, is known now, not after minutes of reading.
    if (plotGiven) {
        if (const std::string problem = platform::files::OutputPathProblem(plot, files); !problem.empty()) {
            Complain("--plot " + platform::QuotedValue(plot, platform::kMaxShownPath) + ": " + problem);
            return kBadOption;
        }
        if (platform::files::DescriptorIsOneOf(STDOUT_FILENO, {plot})) {
            // /dev/stdout, or the file the report is redirected to: the plot would replace it.
            Complain("--plot " + platform::QuotedValue(plot, platform::kMaxShownPath) +
                     ": is standard output, which carries the report");
            return kBadOption;
        }
    }
    if (platform::files::DescriptorIsOneOf(STDOUT_FILENO, files)) {
        Complain("standard output is one of the files read; the report would overwrite it");
        return kBadOption;
    }
    platform::files::RecordEnds recordEnds(STDOUT_FILENO);
    g_recordEnds = &recordEnds;

    platform::CatchStopSignals(platform::RepeatedStop::Waits);
    reader::KeepFreedMemoryForReuse();
    reader::Report report(csv ? reader::ReportFormat::Csv : json ? reader::ReportFormat::Json : reader::ReportFormat::Text,
                          stdout);
    reader::LagStatistics statistics;
    bool anythingRead = false;
    // The report ends as it does after the last file (the summary, the JSON document closed) and
    // the plot is drawn from what was read; the exit code is what it would have been.
    // A live run's summary adds the frames it skipped; a live source that could not be opened
    // draws no plot.
    std::optional<std::int64_t> skipped;
    bool drawPlot = plotGiven;
    auto finish = [&]() {
        const reader::LagSummary summary = statistics.Summary();
        report.Finish(summary, skipped);
        FlushStandardOutput();
        const bool reportWritten = StandardOutputWritten("the report");
        std::string error;
        if (drawPlot && !reader::WritePlot(plot, summary, &error)) {
            Complain("--plot " + platform::QuotedValue(plot, platform::kMaxShownPath) + ": " + error +
                     "; the plot was not written");
            return kCannotWrite;
        }
        return !reportWritten ? kCannotWrite : anythingRead ? 0 : kNothingRead;
    };
    // Ctrl-C and TERM stop the reading between two records, never inside one. Once the report
    // can no longer be written and no plot is asked for, nothing more read could reach anyone.
    auto stopHereIfAsked = [&]() {
        if (const int signalNumber = platform::TakeStopSignal(); signalNumber != 0) {
            finish();
            EndBySignal(signalNumber);
        }
        if (g_outputErrno != 0 && !plotGiven) {
            const int code = finish();
            std::fflush(stderr);
            std::_Exit(code);
        }
    };
    if (line.live) {
        skipped = ReadLive(line, report, statistics, anythingRead);
        // A source that cannot be opened still gets a whole report (its reason among the errors),
        // so whatever follows standard output reads a complete document.
        drawPlot = plotGiven && skipped.has_value();
        const int code = finish();
        return skipped || code == kCannotWrite ? code : kBadOption;
    }
    reader::ReadFiles(
        files, reader::ReadingLanes(), reader::Options{},
        [&](const std::string& file, const reader::PictureReading& picture) {
            stopHereIfAsked();
            for (const auto& d : picture.displays) {
                anythingRead = anythingRead || d.status == reader::Status::Read;
            }
            report.Picture(file, picture.index, picture.video, picture.displays);
            statistics.Add(picture.displays);
            FlushStandardOutput();
        },
        [&](const std::string& file, const std::string& error) {
            stopHereIfAsked();
            if (!error.empty()) {
                Complain(file + ": " + error);
                report.FileError(file, error);
            }
            FlushStandardOutput();
        });
    stopHereIfAsked();
    return finish();
}

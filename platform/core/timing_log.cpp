#include "platform/core/timing_log.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/core/error_line.h"

namespace platform::timing {

const char* const kCsvHeader =
    "frame,time_code_ms,begin_us,present_call_us,present_return_us,msc,ust_us,present_mode,missed";

namespace {

// Rows are small and come 60 or more a second: a large buffer keeps writing them off the frame's
// path.
constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::uint64_t kFlushIntervalUs = 1'000'000;

const char* ModeName(ShownMode mode) {
    switch (mode) {
    case ShownMode::Copy:
        return "copy";
    case ShownMode::Flip:
        return "flip";
    case ShownMode::Skip:
        return "skip";
    case ShownMode::SuboptimalCopy:
        return "suboptimal-copy";
    case ShownMode::Discarded:
        return "discarded";
    case ShownMode::Feedback:  // named by its flags
    case ShownMode::Unknown:
        break;
    }
    return "";
}

// Whole refreshes in a time, to the nearest (a late return still belongs to its refresh).
std::uint64_t RefreshesIn(std::uint64_t us, double periodUs) {
    if (periodUs <= 0) {
        return 1;
    }
    return static_cast<std::uint64_t>(std::llround(static_cast<double>(us) / periodUs));
}

}  // namespace

std::string FeedbackFlagsName(std::uint32_t flags) {
    static const struct {
        std::uint32_t flag;
        const char* name;
    } kNames[] = {{kFeedbackVsync, "vsync"},
                  {kFeedbackHwClock, "hw_clock"},
                  {kFeedbackHwCompletion, "hw_completion"},
                  {kFeedbackZeroCopy, "zero_copy"}};
    std::string name;
    for (const auto& entry : kNames) {
        if ((flags & entry.flag) != 0) {
            name += (name.empty() ? "" : "+") + std::string(entry.name);
        }
    }
    return name.empty() ? "presented" : name;
}

std::uint64_t MissedRefreshes(bool haveCounts, std::uint64_t previousMsc, std::uint64_t msc,
                              std::uint64_t previousReturnUs, std::uint64_t returnUs, double periodUs) {
    if (haveCounts) {
        return msc > previousMsc + 1 ? msc - previousMsc - 1 : 0;
    }
    if (returnUs <= previousReturnUs || periodUs <= 0) {
        return 0;
    }
    const std::uint64_t refreshes = RefreshesIn(returnUs - previousReturnUs, periodUs);
    return refreshes > 1 ? refreshes - 1 : 0;
}

TimingLog::~TimingLog() { Close(); }

bool TimingLog::Open(const std::string& path, std::string* error, const std::vector<std::string>& inputs) {
    Close();
    failed_ = false;
    const std::string shown = "timing log " + QuotedValue(path, kMaxShownPath);
    const auto fail = [&](const std::string& reason) {
        *error = shown + ": " + reason;
        return false;
    };
    if (path.empty()) {
        *error = "timing log: the file name is empty";
        return false;
    }
    if (path.find_first_not_of(" \t\n\r\v\f") == std::string::npos) {
        return fail("a file name of blanks only");
    }
    struct stat standardOutput {};
    const bool haveStandardOutput = fstat(STDOUT_FILENO, &standardOutput) == 0;
    struct stat status {};
    const bool exists = stat(path.c_str(), &status) == 0;
    // "-", or a name for the file standard output already writes (/dev/stdout, /proc/self/fd/1):
    // the log is written through standard output's own open file, so it shares its position and
    // its append mode instead of starting over at the file's beginning under the summary.
    const bool toStandardOutput =
        path == "-" || (exists && haveStandardOutput && status.st_dev == standardOutput.st_dev &&
                        status.st_ino == standardOutput.st_ino &&
                        (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)));
    // A descriptor opened here becomes the log's stream; false, with it closed, where it cannot.
    const auto adopt = [&](int fd, const std::string& shownPath) {
        std::FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (file == nullptr) {
            const int reason = errno;
            if (fd >= 0) {
                close(fd);
            }
            return fail(std::strerror(reason));
        }
        Adopt(file, shownPath);
        return true;
    };
    if (toStandardOutput) {
        if (!haveStandardOutput) {
            return fail("standard output is closed");
        }
        toStandardOutput_ = adopt(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3), path == "-" ? "standard output" : path);
        return toStandardOutput_;
    }
    if (exists && S_ISDIR(status.st_mode)) {
        return fail("is a directory");
    }
    if (exists && !S_ISREG(status.st_mode)) {
        // A FIFO or a device is opened now and kept: a FIFO nobody reads would otherwise block the
        // start with no word, and opening either destroys nothing.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            return fail(errno == ENXIO ? "no process is reading it" : std::strerror(errno));
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return adopt(fd, path);
    }
    // A regular file, or none yet: it is written only from when the output starts, so leaving the
    // dialog with Exit keeps an earlier log. Whether that will work is checked now.
    if (const std::string problem = files::OutputPathProblem(path, inputs); !problem.empty()) {
        return fail(problem);
    }
    pendingPath_ = path;
    path_ = path;
    return true;
}

void TimingLog::Adopt(std::FILE* file, const std::string& shownPath) {
    std::setvbuf(file, nullptr, _IOFBF, kBufferBytes);
    file_ = file;
    ownsFile_ = true;
    path_ = shownPath;
}

bool TimingLog::CreatePending() {
    if (pendingPath_.empty()) {
        return true;
    }
    const std::string path = std::move(pendingPath_);
    pendingPath_.clear();
    path_ = path;
    auto file = std::make_unique<files::OutputFile>();
    std::string reason;
    if (!file->Open(path, &reason)) {
        errno = EIO;
        failed_ = true;
        PrintErrorLine("timing log " + QuotedValue(path_, kMaxShownPath) + ": " + reason + "; the log is lost");
        return false;
    }
    outputFile_ = std::move(file);
    return true;
}

void TimingLog::Attach(std::FILE* file) {
    Close();
    file_ = file;
    ownsFile_ = false;
    path_ = "(stream)";
}

std::string PathLabel(const OutputInfo& output) {
    return output.times.empty() ? output.path : output.path + " (" + output.times + ")";
}

bool TimingLog::Started() const { return haveOutput_; }

void TimingLog::SetOutput(const OutputInfo& output) {
    if (!haveOutput_) {
        output_ = output;
        haveOutput_ = true;
        CreatePending();
    }
}

bool TimingLog::RefineOutput(const std::string& times, double periodUs, const std::string& periodSource) {
    if (headerWritten_ || !haveOutput_) {
        return false;
    }
    output_.times = times;
    if (periodUs > 0) {
        output_.periodUs = periodUs;
        output_.periodSource = periodSource;
    }
    return true;
}

void TimingLog::WriteHeader() {
    headerWritten_ = true;
    char line[1024];
    const std::string label = PathLabel(output_);
    const char* rate = output_.refreshHz != 0 ? "" : " (the mode reports no rate)";
    int length = 0;
    if (haveOutput_) {
        length = std::snprintf(line, sizeof line,
                               "# mode: %ux%u %u Hz%s%s%s%s\n# path: %s\n# refresh period: %.3f us (%s)\n",
                               output_.width, output_.height, output_.refreshHz, rate,
                               modeChoice_.empty() ? "" : " (", modeChoice_.c_str(),
                               modeChoice_.empty() ? "" : ")", label.c_str(), output_.periodUs,
                               output_.periodSource.c_str());
    } else {
        length = std::snprintf(line, sizeof line, "# mode: none\n# path: none\n# refresh period: unknown\n");
    }
    Write(line, static_cast<std::size_t>(length));
    Write(kCsvHeader, std::strlen(kCsvHeader));
    Write("\n", 1);
}

void TimingLog::Add(const FrameRow& row) {
    if (!headerWritten_) {
        WriteHeader();
    }
    const Shown& shown = row.shown;
    const bool discarded = shown.mode == ShownMode::Discarded;
    // Against the previous frame shown: by refresh counts where both have one, else by the
    // display's times; with nothing shown to compare with, by the times Present returned.
    const bool counted = shown.known && shown.haveMsc && havePreviousShown_ && previousHasMsc_;
    const bool timed = shown.known && havePreviousShown_ && !counted;
    std::uint64_t missed = 0;
    if (discarded) {
        missed = 1;  // a frame never shown: the refresh it was meant for showed an older one
    } else if (havePrevious_) {
        if (counted || timed) {
            missed = counted ? MissedRefreshes(true, previousMsc_, shown.msc, 0, 0, output_.periodUs)
                             : MissedRefreshes(false, 0, 0, previousUstUs_, shown.ustUs, output_.periodUs);
            // Frames discarded in between have counted their refreshes already.
            missed = missed > discardedSinceShown_ ? missed - discardedSinceShown_ : 0;
        } else if (row.returned) {
            missed = MissedRefreshes(false, 0, 0, previousReturnUs_, row.returnUs, output_.periodUs);
        }
    }

    // A frame not known to be shown leaves its refresh count and time empty, and its mode too
    // unless it was discarded.
    const std::string mode = !shown.known && !discarded             ? std::string()
                             : shown.mode == ShownMode::Feedback ? FeedbackFlagsName(shown.feedbackFlags)
                                                                 : std::string(ModeName(shown.mode));
    const std::string msc = shown.known && shown.haveMsc ? std::to_string(shown.msc) : "";
    const std::string ust = shown.known ? std::to_string(shown.ustUs) : "";
    const std::string returnUs = row.returned ? std::to_string(row.returnUs) : "";
    char line[256];
    const int length = std::snprintf(line, sizeof line,
                                     "%" PRIu32 ",%" PRIu32 ",%" PRIu64 ",%" PRIu64 ",%s,%s,%s,%s,%" PRIu64 "\n",
                                     row.frame, row.timeCodeMs, row.beginUs, row.callUs, returnUs.c_str(), msc.c_str(),
                                     ust.c_str(), mode.c_str(), missed);
    Write(line, static_cast<std::size_t>(length));
    // Once a second the log goes on its way, so a reading process sees it come and a file's
    // temporary holds most of it; one system call a second costs nothing a frame.
    if (row.returned && row.returnUs - lastFlushUs_ >= kFlushIntervalUs) {
        lastFlushUs_ = row.returnUs;
        errno = 0;
        if (file_ != nullptr && std::fflush(file_) != 0) {
            Fail();
        } else if (outputFile_ != nullptr && !failed_ && !outputFile_->Flush()) {
            errno = outputFile_->FailureErrno();
            Fail();
        }
    }

    // The gap before this frame: between the refreshes that showed the two where both are known,
    // else between the returns of their Presents. A discarded frame has no gap of its own: the
    // next frame shown measures from the last one shown.
    if (havePrevious_ && !discarded && (row.returned || counted || timed)) {
        std::uint64_t gapUs = 0, gapRefreshes = 0;
        if (counted || timed) {
            gapUs = shown.ustUs > previousUstUs_ ? shown.ustUs - previousUstUs_ : 0;
            gapRefreshes = counted ? (shown.msc > previousMsc_ ? shown.msc - previousMsc_ : 0)
                                   : RefreshesIn(gapUs, output_.periodUs);
            if (counted && gapRefreshes != 0) {
                // The refresh period from the server's own clock, per refresh, so a missed
                // refresh does not count as a long period.
                const double step = static_cast<double>(gapUs) / static_cast<double>(gapRefreshes);
                // Welford's running mean and sum of squared deviations: no cancellation.
                ++totals_.periodSteps;
                const double delta = step - stepMean_;
                stepMean_ += delta / static_cast<double>(totals_.periodSteps);
                stepSquares_ += delta * (step - stepMean_);
            }
        } else {
            gapUs = row.returnUs > previousReturnUs_ ? row.returnUs - previousReturnUs_ : 0;
            gapRefreshes = RefreshesIn(gapUs, output_.periodUs);
        }
        // Whether the frame came a whole number of refreshes after the one before: the display's
        // own times say, where it gave them.
        if ((counted || timed) && output_.periodUs > 0 && gapUs > 0) {
            const double refreshes = counted ? static_cast<double>(gapRefreshes)
                                             : std::round(static_cast<double>(gapUs) / output_.periodUs);
            const double off = std::fabs(static_cast<double>(gapUs) - refreshes * output_.periodUs);
            ++totals_.gridSteps;
            if (off > output_.periodUs / 4) {
                ++totals_.offGridSteps;
            }
        }
        if (gapUs > totals_.worstGapUs) {
            totals_.worstGapUs = gapUs;
            totals_.worstGapFrame = row.frame;
            totals_.worstGapRefreshes = gapRefreshes;
        }
    }
    totals_.missed += missed;
    ++totals_.frames;
    if (discarded) {
        ++totals_.discarded;
        ++discardedSinceShown_;
    }
    havePrevious_ = true;
    previousReturnUs_ = row.returned ? row.returnUs : previousReturnUs_;
    if (shown.known) {
        havePreviousShown_ = true;
        previousHasMsc_ = shown.haveMsc;
        previousMsc_ = shown.msc;
        previousUstUs_ = shown.ustUs;
        discardedSinceShown_ = 0;
    }
}

void TimingLog::Write(const char* text, std::size_t length) {
    if (failed_) {
        return;
    }
    if (outputFile_ != nullptr) {
        // Every text written here ends a line: a failure later keeps the lines before it.
        if (!outputFile_->Write(std::string_view(text, length))) {
            errno = outputFile_->FailureErrno();
            Fail();
            return;
        }
        if (length != 0 && text[length - 1] == '\n') {
            outputFile_->EndRecord();
        }
        return;
    }
    if (file_ == nullptr) {
        return;
    }
    errno = 0;
    if (std::fwrite(text, 1, length, file_) != length) {
        Fail();
    }
}

void TimingLog::Fail() {
    // One warning for the whole run: the tail of the log is lost, the run itself goes on.
    const int reason = errno;
    failed_ = true;
    PrintErrorLine("timing log " + QuotedValue(path_, kMaxShownPath) + ": " +
                   (reason != 0 ? std::strerror(reason) : "write failed") + "; the rest of the log is lost");
    if (file_ != nullptr && ownsFile_) {
        std::fclose(file_);
    }
    file_ = nullptr;
    pendingPath_.clear();
    // A regular file's log keeps its whole lines: they are renamed into place at Close.
}

bool TimingLog::Close() {
    pendingPath_.clear();
    if (outputFile_ != nullptr) {
        if (!headerWritten_ && haveOutput_ && !failed_) {
            WriteHeader();
        }
        std::unique_ptr<files::OutputFile> file = std::move(outputFile_);
        std::string reason;
        const bool wasFailed = failed_;
        if (!file->Commit(files::OnFailure::KeepWhole, &reason) && !wasFailed) {
            errno = file->FailureErrno() != 0 ? file->FailureErrno() : EIO;
            Fail();
        }
        return !failed_;
    }
    if (file_ == nullptr) {
        return !failed_;
    }
    // A run that never opened its output writes nothing: there is nothing to say.
    if (!headerWritten_ && haveOutput_) {
        WriteHeader();
    }
    errno = 0;
    if (file_ != nullptr && std::fflush(file_) != 0) {
        Fail();
    }
    if (file_ != nullptr) {
        std::FILE* file = std::exchange(file_, nullptr);
        errno = 0;
        if (ownsFile_ && std::fclose(file) != 0) {
            Fail();
        }
    }
    return !failed_;
}

bool RefreshNotFixed(const Summary& summary) {
    return summary.offGridSteps >= 8 && summary.offGridSteps * 10 >= summary.gridSteps;
}

Summary TimingLog::Totals() const {
    Summary summary = totals_;
    if (totals_.periodSteps != 0) {
        summary.periodMeanUs = stepMean_;
        summary.periodSdUs = std::sqrt(stepSquares_ / static_cast<double>(totals_.periodSteps));
    }
    return summary;
}

std::string TimingLog::SummaryLine() const {
    const Summary s = Totals();
    char line[512];
    char period[160];
    if (s.periodSteps != 0) {
        std::snprintf(period, sizeof period, "refresh period %.1f us (sd %.1f us, %" PRIu64 " steps)", s.periodMeanUs,
                      s.periodSdUs, s.periodSteps);
    } else if (haveOutput_ && output_.periodUs > 0) {
        // No refresh counts to measure it by: the period the log's header gives, said as such.
        std::snprintf(period, sizeof period, "refresh period %.1f us (not measured: no refresh counts reported)",
                      output_.periodUs);
    } else {
        std::snprintf(period, sizeof period, "refresh period unknown (no refresh counts reported)");
    }
    char gap[160];
    if (s.frames >= 2) {
        std::snprintf(gap, sizeof gap, "worst gap %" PRIu64 " us (%" PRIu64 " refresh%s) before frame %" PRIu32,
                      s.worstGapUs, s.worstGapRefreshes, s.worstGapRefreshes == 1 ? "" : "es", s.worstGapFrame);
    } else {
        std::snprintf(gap, sizeof gap, "no gap between frames");
    }
    char discarded[64] = "";
    if (s.discarded != 0) {
        std::snprintf(discarded, sizeof discarded, " (%" PRIu64 " frame%s discarded, never shown)", s.discarded,
                      s.discarded == 1 ? "" : "s");
    }
    std::snprintf(line, sizeof line, "timing: %" PRIu64 " frame%s presented, %" PRIu64 " refresh%s missed%s, %s, %s",
                  s.frames, s.frames == 1 ? "" : "s", s.missed, s.missed == 1 ? "" : "es", discarded, period, gap);
    std::string summary = line;
    if (RefreshNotFixed(s)) {
        summary += "; the refresh was not fixed (" + std::to_string(s.offGridSteps) + " of " +
                   std::to_string(s.gridSteps) +
                   " steps between frames shown were no whole number of refresh periods: variable refresh?), so the "
                   "time codes do not step by whole periods";
    }
    if (haveOutput_ && !modeChoice_.empty()) {
        summary += "; mode " + std::to_string(output_.width) + "x" + std::to_string(output_.height) + " " +
                   std::to_string(output_.refreshHz) + " Hz (" + modeChoice_ + ")";
    }
    // The numbers above mean what the path's times mean: an estimate stays an estimate here too.
    return summary + "; path: " + (haveOutput_ ? PathLabel(output_) : "none");
}

}  // namespace platform::timing

// The timing log: one CSV line per presented frame, saying when the frame
// began, when Present was called and returned, and when the display showed it
// (refresh count and time, as the display server reported them), with the
// refreshes missed before it; and the summary of a whole run. Pure formatting
// and arithmetic on a FILE*, so it is tested without a display.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/files/output_file.h"

namespace platform::timing {

// How the display server put a frame on the screen: X Present's completion modes; a Wayland
// compositor's presentation feedback (with its flags); a frame the compositor discarded.
enum class ShownMode { Unknown, Copy, Flip, Skip, SuboptimalCopy, Feedback, Discarded };

// The flags of a Wayland compositor's presentation feedback (the protocol's own bit values).
enum FeedbackFlag : std::uint32_t {
    kFeedbackVsync = 0x1,         // shown at a vertical retrace, without tearing
    kFeedbackHwClock = 0x2,       // the time came from the display hardware's clock
    kFeedbackHwCompletion = 0x4,  // the hardware said when it started showing the frame
    kFeedbackZeroCopy = 0x8,      // the buffer went to the display as it is, not copied
};

// The flags as the present_mode column writes them: vsync, hw_clock, hw_completion, zero_copy,
// joined by '+' in that order; "presented" when there are none.
std::string FeedbackFlagsName(std::uint32_t flags);

// What the display said about one presented frame. known is false where the presentation path
// does not report refresh counts (SDL's renderer, our own timer) or the frame was not shown.
struct Shown {
    bool known = false;
    std::uint64_t msc = 0;    // the refresh count (MSC) of the refresh that showed the frame
    std::uint64_t ustUs = 0;  // that refresh's time (UST), microseconds
    ShownMode mode = ShownMode::Unknown;
    bool haveMsc = true;      // false: the display has no refresh count, only the time is known
    std::uint32_t feedbackFlags = 0;  // ShownMode::Feedback: the compositor's FeedbackFlag bits
    // A frame never shown (ShownMode::Discarded, known false) is written with the mode
    // "discarded" and counts as one missed refresh.
};

// One presented frame.
struct FrameRow {
    std::uint32_t frame = 0;       // the frame counter the frame showed
    std::uint32_t timeCodeMs = 0;  // the time code the frame showed, in milliseconds
    std::uint64_t beginUs = 0;     // the clock when the frame began (the read its time code comes from)
    std::uint64_t callUs = 0;      // the clock when Present was called
    std::uint64_t returnUs = 0;    // the clock when Present returned
    // False for a Present that never returned (the display went away during it): its return
    // time is not known, and the log leaves it empty rather than write a time that never was.
    bool returned = true;
    Shown shown;
};

// The output the frames went to, for the log's `#` lines.
struct OutputInfo {
    unsigned width = 0;
    unsigned height = 0;
    unsigned refreshHz = 0;      // the mode's rate as the display reports it; 0 when it reports none
    std::string path;            // "present", "xwayland-present", "wayland-feedback", "renderer vsync",
                                 // "timer" or "virtual"
    double periodUs = 0;         // the refresh period the output runs at
    std::string periodSource;    // how periodUs was found, e.g. "measured over 50 refreshes"
    // Where the log's display times come from and how far they can be trusted, e.g. "estimates:
    // ...". Written after the path's name on the `# path:` line and repeated by the summary.
    std::string times;
};

// The path and where its times come from, as the `# path:` line and the summary give them:
// "NAME (TIMES)", or the name alone when nothing is said about the times.
std::string PathLabel(const OutputInfo& output);

// The run's totals, as the summary line prints them.
struct Summary {
    std::uint64_t frames = 0;
    std::uint64_t missed = 0;         // refreshes missed, summed over every frame
    std::uint64_t discarded = 0;      // frames the compositor discarded (counted in missed too)
    std::uint64_t periodSteps = 0;    // UST steps the period statistics are made of
    double periodMeanUs = 0;
    double periodSdUs = 0;
    std::uint64_t worstGapUs = 0;     // the longest time between two frames shown one after the other
    std::uint32_t worstGapFrame = 0;  // the frame shown after that gap
    std::uint64_t worstGapRefreshes = 0;
    // Steps between frames shown one after the other whose display times were compared with the
    // refresh period, and how many of them were no whole number of periods (off by more than a
    // quarter period): a refresh that is not fixed (variable refresh) shows as many such steps.
    std::uint64_t gridSteps = 0;
    std::uint64_t offGridSteps = 0;
};

// Whether the steps between frames shown say the refresh was not fixed: at least 8 of them, and
// a tenth or more, off the grid of whole refresh periods. A fixed refresh puts every frame on a
// refresh, so only jitter of the display's clock, far below a quarter period, moves a step off.
bool RefreshNotFixed(const Summary& summary);

// The CSV header line (without its line end); fixed, outside checks read it.
extern const char* const kCsvHeader;

class TimingLog {
public:
    TimingLog() = default;
    TimingLog(const TimingLog&) = delete;
    TimingLog& operator=(const TimingLog&) = delete;
    ~TimingLog();

    // Makes ready to write the log at path: "-" is standard output; a FIFO (a process reading the
    // log as it comes) or a device is opened now; a regular file is written beside its name from
    // when the output starts (SetOutput) and renamed into place whole at Close, so a run that
    // never shows a frame, or is stopped, leaves an earlier log as it was. False with *error, one
    // line naming the path and the reason, when it could not be written: a missing folder, a
    // directory, no permission, a name of blanks, a FIFO no process reads, one of `inputs` (the
    // files the run reads).
    bool Open(const std::string& path, std::string* error, const std::vector<std::string>& inputs = {});
    // Writes into a stream the caller owns (tests).
    void Attach(std::FILE* file);

    // The output the frames go to (the first call counts); creates the log's file. The `#` lines
    // are written with the first frame (or at Close).
    void SetOutput(const OutputInfo& output);
    // How the output's refresh was chosen when the command line had a say ("chosen by --refresh
    // 240"): written after the `# mode:` line's rate, and the summary then names the mode too.
    // Takes effect while the `#` lines are not written yet.
    void SetModeChoice(const std::string& note) { modeChoice_ = note; }
    // Says more exactly where the times come from and the refresh period (what the display
    // server reported with the first frame), as long as the `#` lines are not written yet; false
    // once they are. A periodUs of 0 keeps the period.
    bool RefineOutput(const std::string& times, double periodUs, const std::string& periodSource);
    // Whether an output was set: a run that never opened one writes no log and no summary.
    bool Started() const;
    // Whether the log goes to the program's standard output (then the summary must go elsewhere).
    bool ToStandardOutput() const { return toStandardOutput_; }
    // Appends one frame and counts it. Frames come in the order they were presented.
    void Add(const FrameRow& row);
    // Writes everything still buffered and closes the file. Returns false when some of the log
    // could not be written (the warning has gone to standard error).
    bool Close();

    // False once a write failed: the tail of the log is lost, the counts go on.
    bool Intact() const { return !failed_; }
    Summary Totals() const;
    // The one-line summary of the run (without its line end).
    std::string SummaryLine() const;

private:
    void WriteHeader();
    void Adopt(std::FILE* file, const std::string& shownPath);
    // Creates the file Open only checked; a failure is a failed write.
    bool CreatePending();
    void Write(const char* text, std::size_t length);
    // A write failed: warns once on standard error and stops writing.
    void Fail();

    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    std::unique_ptr<files::OutputFile> outputFile_;  // a regular file's log, renamed whole at Close
    std::string path_;
    std::string pendingPath_;  // a regular file to create when the output starts
    bool toStandardOutput_ = false;
    bool failed_ = false;
    bool headerWritten_ = false;
    std::uint64_t lastFlushUs_ = 0;
    OutputInfo output_;
    bool haveOutput_ = false;
    std::string modeChoice_;

    // The previous frame, for the missed refreshes and the gaps.
    bool havePrevious_ = false;
    std::uint64_t previousReturnUs_ = 0;
    bool havePreviousShown_ = false;
    bool previousHasMsc_ = false;
    std::uint64_t discardedSinceShown_ = 0;  // frames discarded since the previous frame shown
    std::uint64_t previousMsc_ = 0;
    std::uint64_t previousUstUs_ = 0;

    Summary totals_;
    double stepMean_ = 0;
    double stepSquares_ = 0;
};

// The refreshes missed before a frame: from the refresh counts where both it and the frame shown
// before it have one (a frame two refreshes after the previous one missed one), otherwise
// estimated from the times Present returned against the refresh period. Never negative.
std::uint64_t MissedRefreshes(bool haveCounts, std::uint64_t previousMsc, std::uint64_t msc,
                              std::uint64_t previousReturnUs, std::uint64_t returnUs, double periodUs);

}  // namespace platform::timing

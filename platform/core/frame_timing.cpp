#include "platform/core/frame_timing.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/standard_output.h"

namespace platform::timing {

namespace {

// The frame counter the patterns show wraps at five digits.
constexpr std::uint32_t kFrameCounterModulus = 100000;

struct PendingFrame {
    std::uint64_t present = 0;
    FrameRow row;
    bool returned = false;  // Present has returned: the row's times are complete
    bool reported = false;  // the backend has said how it was shown
};

// Owned by StartFromEnvironment and Finish.
struct TimingState {
    bool enabled = false;
    std::unique_ptr<TimingLog> log = std::make_unique<TimingLog>();
    // The tool's last two clock reads: the one before a frame's Present is when the frame began,
    // and the one before the first frame's is when the output started, which its time codes
    // count from.
    std::uint32_t lastReadMs = 0;
    std::uint64_t lastReadUs = 0;
    std::uint32_t earlierReadMs = 0;
    bool haveRead = false;
    bool haveEarlierRead = false;
    bool started = false;
    std::uint32_t startMs = 0;
    std::uint64_t presents = 0;  // Presents begun so far; the next one's number
    std::string modeChoice;      // how the refresh was chosen; empty: the mode's default
    std::deque<PendingFrame> pending;
};

TimingState& State() {
    static TimingState state;
    return state;
}

std::uint64_t Now() { return CurrentBackend().NowMicroseconds(); }

// Writes the frames at the head of the queue that are complete, in presentation order.
void WriteReady(bool all) {
    TimingState& s = State();
    while (!s.pending.empty() && (all || (s.pending.front().returned && s.pending.front().reported))) {
        FrameRow& row = s.pending.front().row;
        row.returned = s.pending.front().returned;
        s.log->Add(row);
        s.pending.pop_front();
    }
}

}  // namespace

bool StartFromEnvironment(std::string* error) {
    TimingState& s = State();
    s = TimingState{};
    const char* path = std::getenv("OSTRIVAN_TIMING_LOG");
    if (path == nullptr || *path == '\0') {
        return true;  // empty reads as unset, as the other variables do
    }
    // The one file a run reads: a log over its own script would destroy it.
    std::vector<std::string> inputs;
    if (const char* script = std::getenv("OSTRIVAN_SCRIPT"); script != nullptr && *script != '\0') {
        inputs.emplace_back(script);
    }
    if (!s.log->Open(path, error, inputs)) {
        return false;
    }
    s.enabled = true;
    return true;
}

bool Finish() {
    TimingState& s = State();
    if (!s.enabled) {
        return true;
    }
    WriteReady(true);
    bool intact = s.log->Close();
    s.enabled = false;
    if (!s.log->Started()) {
        return intact;  // the output never opened: no log was written, so there is nothing to sum up
    }
    // Where the log itself went to standard output, the summary goes beside it, not into it.
    if (s.log->ToStandardOutput()) {
        std::fprintf(stderr, "%s\n", s.log->SummaryLine().c_str());
        std::fflush(stderr);
        return intact;
    }
    return WriteStandardOutput(s.log->SummaryLine() + "\n", "the timing summary") && intact;
}

void NoteClockRead(std::uint32_t ms, std::uint64_t us) {
    TimingState& s = State();
    s.earlierReadMs = s.lastReadMs;
    s.haveEarlierRead = s.haveRead;
    s.lastReadMs = ms;
    s.lastReadUs = us;
    s.haveRead = true;
}

void NoteModeChoice(const std::string& note) { State().modeChoice = note; }

void NoteOutput(const OutputInfo& output) {
    if (State().enabled) {
        State().log->SetModeChoice(State().modeChoice);
        State().log->SetOutput(output);
    }
}

void RefineOutput(const std::string& times, double periodUs, const std::string& periodSource) {
    if (State().enabled) {
        State().log->RefineOutput(times, periodUs, periodSource);
    }
}

std::uint64_t CurrentPresent() { return State().presents == 0 ? 0 : State().presents - 1; }

void FrameShown(std::uint64_t present, const Shown& shown) {
    TimingState& s = State();
    if (!s.enabled) {
        return;
    }
    for (PendingFrame& frame : s.pending) {
        if (frame.present == present) {
            frame.row.shown = shown;
            frame.reported = true;
            break;
        }
    }
    WriteReady(false);
}

void PresentBegins() {
    TimingState& s = State();
    const std::uint64_t present = s.presents++;
    if (!s.enabled) {
        return;
    }
    if (!s.started) {
        s.started = true;
        s.startMs = s.haveEarlierRead ? s.earlierReadMs : s.lastReadMs;
    }
    PendingFrame frame;
    frame.present = present;
    frame.row.frame = static_cast<std::uint32_t>(present % kFrameCounterModulus);
    frame.row.timeCodeMs = s.lastReadMs - s.startMs;  // unsigned: right across the clock's wrap
    frame.row.beginUs = s.lastReadUs;
    frame.row.callUs = Now();
    s.pending.push_back(frame);
}

void PresentEnds() {
    TimingState& s = State();
    if (!s.enabled || s.pending.empty()) {
        return;
    }
    // The Present that just returned is the newest one.
    PendingFrame& frame = s.pending.back();
    frame.row.returnUs = Now();
    frame.returned = true;
    WriteReady(false);
}

}  // namespace platform::timing

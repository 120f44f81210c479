// When the script's events reach the program. Two queues: dialog events go out
// in order while the dialog is open; output events fall due by frame count or
// virtual time once the output has opened. An `at N` event is due at frame N
// wherever its line stands; a `wait` counts from the moment the line before it
// went out. Events due together go out in the order of their lines. A dialog
// `hold` keeps the button down for its span of virtual time: the events after
// it wait for the release. Waiting for input never blocks: the dialog gets
// Return and the output gets Close when nothing else is left.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/virtual/script.h"
#include "platform/virtual/virtual_clock.h"

namespace platform::virtual_display {

class EventSchedule {
public:
    EventSchedule() = default;
    // frameLimit: after this many presented frames the output gets one Close.
    EventSchedule(Script script, std::uint64_t frameLimit);

    // The output has opened; the first opening starts the script's output events.
    void OnOutputOpened(std::uint64_t now);
    // Called after each present with the number of frames presented so far.
    void OnFramePresented(std::uint64_t presentedFrames);

    // Applies every output event that has fallen due by `now` and the frame count: input events
    // join the ready queue, stalls and device changes take effect.
    void Advance(std::uint64_t now);
    // Takes the next ready event: dialog events while the dialog is open, then output events.
    bool Poll(std::uint64_t now, bool dialogOpen, InputEvent* event);
    // Makes sure Poll has something to give, moving the clock forward where the script waits.
    void Wait(VirtualClock* clock, bool dialogOpen);
    // Like Wait, but a program that has a timer due at `deadline` waits no longer than that: the
    // clock moves to whichever comes first, the deadline or the script's next event in time.
    void WaitUntil(VirtualClock* clock, bool dialogOpen, std::uint64_t deadline);

    // Closes the output now, or as soon as it opens: the run must end (a capture failed).
    void RequestClose();

    // The stall time the script has set for the next present, in microseconds; resets it.
    std::uint64_t TakeStallMicroseconds();

    OutputStatus Status() const { return status_; }
    void SetStatus(OutputStatus status) { status_ = status; }

private:
    bool HasReady(bool dialogOpen, std::uint64_t now) const;
    // The output event (its line index) that is due first at `now`; false when none is.
    bool NextDue(std::uint64_t now, std::size_t* index) const;
    // Starts the `wait` chain: a `wait` on the first output line counts from `now`.
    void StartWaits(std::uint64_t now);
    // Applies the event on line `index` and starts the clock of a `wait` on the line after it.
    void Deliver(std::size_t index, std::uint64_t now);
    // Starts the `wait` on line `index`: due its span after `from`.
    void Arm(std::size_t index, std::uint64_t from);
    void Apply(const OutputAction& action);
    void ExpandDialogAction(const DialogAction& action, std::uint64_t now);

    Script script_;
    std::uint64_t frameLimit_ = 0;
    std::size_t nextDialog_ = 0;
    std::deque<InputEvent> dialogReady_;
    // The release of a dialog `hold` and the time it is due; dialog events after it wait for it.
    std::optional<std::pair<std::uint64_t, InputEvent>> heldRelease_;
    std::deque<InputEvent> outputReady_;
    bool outputOpened_ = false;
    bool waitsStarted_ = false;
    bool closeRequested_ = false;
    std::vector<std::size_t> atOrder_;  // `at` events by frame, then line; those before nextAt_ went out
    std::size_t nextAt_ = 0;
    // `wait` events whose previous line has gone out: (due time, line index).
    std::set<std::pair<std::uint64_t, std::size_t>> armedWaits_;
    std::vector<std::uint64_t> waitDue_;  // by line index, for the `wait` events that are armed
    std::uint64_t presentedFrames_ = 0;
    bool frameLimitReached_ = false;
    std::uint64_t stall_ = 0;
    OutputStatus status_ = OutputStatus::Ok;
};

}  // namespace platform::virtual_display

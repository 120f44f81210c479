// The stop signals, SIGINT, SIGTERM and SIGHUP, caught so a program can end on its own ordinary
// path (a log written to its end, no record cut in half) instead of wherever it stood. The
// handler only notes which signal came; the caller decides what a stop does and when.
#pragma once

namespace platform {

// What a second stop signal of a kind already caught does.
enum class RepeatedStop {
    Ends,   // ends the process as it would have without the handler (Ctrl-C twice is meant)
    Waits,  // is noted like the first, so the caller's stop point still decides
};

// How long a stop may take before it is ended for the program: finishing a report or a log takes
// well under a second, so a program still running this long after the first stop signal is
// blocked on something that will not come (a pipe or FIFO nobody reads).
constexpr unsigned kStopGraceSeconds = 10;

// Catches the three signals. A signal the caller set to be ignored (nohup, a script's background
// job) stays ignored. Calling it again starts afresh: nothing noted. The first stop signal also
// starts a grace alarm (SIGALRM, which the program must not use otherwise): when it runs out
// before ReleaseStopSignals, the process ends by that stop signal's default action, so no
// blocking call outlives a stop by more than the grace.
void CatchStopSignals(RepeatedStop repeated, unsigned graceSeconds = kStopGraceSeconds);
// Gives the signals still caught their default action back and calls off the grace alarm.
void ReleaseStopSignals();
// The stop signal that came and has not been taken yet (0: none); taking it clears it.
int TakeStopSignal();

}  // namespace platform

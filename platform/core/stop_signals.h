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

// Catches the three signals. A signal the caller set to be ignored (nohup, a script's background
// job) stays ignored. Calling it again starts afresh: nothing noted.
void CatchStopSignals(RepeatedStop repeated);
// Gives the signals still caught their default action back.
void ReleaseStopSignals();
// The stop signal that came and has not been taken yet (0: none); taking it clears it.
int TakeStopSignal();

}  // namespace platform

// SIGINT, SIGTERM and SIGHUP on a headless run: taken as a close of the program's windows, as a
// real display takes them, so the ordinary close path runs (the timing log is written to its
// end, no temporary picture is left) instead of the process ending wherever it stood.
#pragma once

namespace platform::virtual_display {

// Catches the three signals. A second signal of the same kind, once the first was taken, ends
// the process as it would have without the handler (someone who presses Ctrl-C twice means it).
void CatchStopSignals();
// Gives the three signals back their default action.
void ReleaseStopSignals();
// Whether a stop signal arrived and has not been taken yet; taking it clears it.
bool TakeStopSignal();

}  // namespace platform::virtual_display

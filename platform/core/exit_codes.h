// The exit codes the platform ends a run with, besides the program's own (0 on every path the
// program takes itself). Scripts that drive headless runs tell the cases apart by them.
#pragma once

namespace platform {

// A bad setting, script, option or path given at start: nothing has run.
inline constexpr int kExitBadSettings = 2;
// Output the run had to write (a captured picture, the timing log, the summary or the answer to
// --help on standard output) could not be written.
inline constexpr int kExitWriteFailed = 3;
// The display went away while the program ran: its X server or Wayland compositor ended, or the X
// server closed the program's connection or refused one of its requests (where the server lives
// on, the desktop's mode is given back first).
inline constexpr int kExitDisplayLost = 4;

}  // namespace platform

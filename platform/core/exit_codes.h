// The exit codes the platform ends a run with, besides the program's own (0 on every path the
// program takes itself). Scripts that drive headless runs tell the cases apart by them.
#pragma once

namespace platform {

// A bad setting, script, option or path given at start: nothing has run.
inline constexpr int kExitBadSettings = 2;
// A file the run had to write (a captured picture) could not be written while it ran.
inline constexpr int kExitWriteFailed = 3;

}  // namespace platform

// The process entry around WinMain: the command line is taken and the backend
// chosen and started before WinMain runs (--help and --version end the program
// there with exit code 0, a bad option or bad settings with exit code 2), and
// the backend is shut down after it returns. WinMain itself gets no command line.
#pragma once

#include "platform/win32_types.h"

namespace platform {

void StartPlatform(int argc, char** argv);
// Shuts the backend down. A run the backend had to stop (a capture that could not be written)
// ends here with the backend's exit code (3) in place of WinMain's.
void StopPlatform();

}  // namespace platform

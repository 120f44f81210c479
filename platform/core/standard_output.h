// The program's own output streams. A closed pipe or a file-size limit must not end the process
// with a signal: the program would vanish with no word, a switched display mode and temporary
// files left behind. With those signals ignored, such a write fails with EPIPE or EFBIG instead and
// goes through the same path as a full disk.
#pragma once

#include <string_view>

namespace platform {

// Ignores SIGPIPE and SIGXFSZ for the whole process, so failed writes return errors. Called first
// thing, before anything is written.
void IgnoreWriteSignals();

// Writes text to standard output and flushes it; says whether all of it arrived. On failure
// writes one line to standard error naming what was lost (e.g. "the help"), with the system's
// reason (No space left on device, Broken pipe, Bad file descriptor), and returns false.
bool WriteStandardOutput(std::string_view text, std::string_view what);

}  // namespace platform

// What the fuzz targets check beyond the sanitizers: answers that contradict each
// other stop the run as a crash, which libFuzzer keeps as a failing input.
#pragma once

#include <string>

#include "platform/core/error_line.h"

namespace fuzz {

inline void Require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A message as it reaches the terminal: no control byte, and never much longer than an error line.
inline void RequirePrintable(const std::string& message) {
    const std::string line = platform::EscapeForLine(message, platform::kMaxErrorLine);
    Require(line.size() <= 4 * platform::kMaxErrorLine);
    for (const char c : line) {
        Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    }
}

}  // namespace fuzz

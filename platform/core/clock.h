// The platform's own reads of the millisecond clock (message times), which are
// not the tool's: only the tool's timeGetTime calls mark when a frame began.
#pragma once

#include <cstdint>

namespace platform {

// timeGetTime's value, without noting it as a read by the tool.
std::uint32_t ClockMilliseconds();

}  // namespace platform

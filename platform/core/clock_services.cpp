// WINMM's millisecond clock: the backend's microseconds (CLOCK_MONOTONIC, or
// the virtual clock) in whole milliseconds, truncated to 32 bits so it wraps
// as timeGetTime does. The tool reads it as a frame begins, so each read is
// noted for the timing log.
#include "platform/core/backend.h"
#include "platform/core/clock.h"
#include "platform/core/frame_timing.h"
#include "platform/winmm.h"

namespace {

int g_periodRequests = 0;

}  // namespace

std::uint32_t platform::ClockMilliseconds() {
    return static_cast<std::uint32_t>(CurrentBackend().NowMicroseconds() / 1000);
}

DWORD timeGetTime() {
    const std::uint64_t us = platform::CurrentBackend().NowMicroseconds();
    const auto ms = static_cast<DWORD>(us / 1000);
    platform::timing::NoteClockRead(ms, us);
    return ms;
}

MMRESULT timeBeginPeriod(UINT periodMs) {
    // The clock already has 1 ms resolution; requests are only counted so each is matched.
    if (periodMs < 1 || periodMs > 1000) {
        return TIMERR_NOCANDO;
    }
    ++g_periodRequests;
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT periodMs) {
    if (periodMs < 1 || periodMs > 1000 || g_periodRequests == 0) {
        return TIMERR_NOCANDO;
    }
    --g_periodRequests;
    return TIMERR_NOERROR;
}

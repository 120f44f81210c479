// The compositor's presentation times in our clock: another clock's time is
// moved onto CLOCK_MONOTONIC by an offset read now, and a clock that cannot be
// read here says so rather than being mixed in.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/sdl/wayland_feedback.h"

namespace platform::sdl {
namespace {

std::int64_t NowNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

TEST(WaylandClock, OtherClocksAreMovedOntoTheMonotonicClock) {
    for (const clockid_t clock : {CLOCK_MONOTONIC, CLOCK_MONOTONIC_RAW, CLOCK_BOOTTIME, CLOCK_REALTIME}) {
        std::int64_t offset = 0;
        const std::int64_t stamped = NowNs(clock);  // a compositor's time of "now" in its clock
        ASSERT_TRUE(ClockOffsetNs(static_cast<std::uint32_t>(clock), &offset)) << ClockName(clock);
        const std::int64_t converted = stamped + offset;
        const std::int64_t monotonic = NowNs(CLOCK_MONOTONIC);
        // The converted time lies just before now, on our clock: within 50 ms on a loaded machine,
        // where an unconverted CLOCK_REALTIME would be decades off.
        EXPECT_LE(converted, monotonic + 1000) << ClockName(clock);
        EXPECT_GT(converted, monotonic - 50'000'000) << ClockName(clock);
    }
    std::int64_t offset = 1;
    ASSERT_TRUE(ClockOffsetNs(CLOCK_MONOTONIC, &offset));
    EXPECT_EQ(offset, 0);
}

TEST(WaylandClock, AClockThatCannotBeReadIsRefused) {
    std::int64_t offset = 0;
    EXPECT_FALSE(ClockOffsetNs(4000, &offset));
    EXPECT_EQ(ClockName(4000), "clock 4000");
    EXPECT_EQ(ClockName(CLOCK_MONOTONIC_RAW), "CLOCK_MONOTONIC_RAW");
}

}  // namespace
}  // namespace platform::sdl

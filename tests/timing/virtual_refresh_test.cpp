// The virtual display's refresh grid against the virtual clock's own steps.
#include <gtest/gtest.h>

#include "platform/virtual/virtual_clock.h"
#include "platform/virtual/virtual_refresh.h"

namespace platform::virtual_display {
namespace {

TEST(VirtualRefresh, EveryPlainFrameIsOneRefreshLaterAtAnyRate) {
    for (const unsigned hz : {60u, 59u, 75u, 144u, 1000u}) {
        for (const std::uint64_t origin : {0ull, 4294967295000ull, 123457ull}) {
            VirtualClock clock(origin);
            const RefreshGrid grid{origin, hz};
            for (std::uint64_t frame = 1; frame <= 3 * hz; ++frame) {
                clock.AdvanceOneRefresh(hz);
                ASSERT_EQ(RefreshCountAt(grid, clock.Now()), frame) << hz << " Hz, origin " << origin;
                const std::uint64_t ust = RefreshTimeUs(grid, frame);
                ASSERT_LE(ust, clock.Now());
                ASSERT_LE(clock.Now() - ust, 1u);
            }
        }
    }
}

TEST(VirtualRefresh, AStallShowsTheFrameAtTheRefreshUnderWayWhenItsWaitEnds) {
    const RefreshGrid grid{1000, 60};
    struct Case {
        std::uint64_t elapsedUs;
        std::uint64_t msc;
    };
    // Frame 20's wait ends one period after it began (at refresh 20) plus the stall.
    const Case cases[] = {
        {350000, 21},          // no stall
        {350000 + 5000, 21},   // within the period: still its refresh
        {350000 + 16665, 21},  // short of the next
        {350000 + 16666, 22},  // the next refresh, to within the clock's microsecond
        {350000 + 40000, 23},  // 2.4 periods: two refreshes missed
        {350000 + 50000, 24},  // exactly three periods
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefreshCountAt(grid, grid.originUs + c.elapsedUs), c.msc) << c.elapsedUs;
    }
    EXPECT_EQ(RefreshCountAt(grid, 999), 0u);
    EXPECT_EQ(RefreshTimeUs(grid, 23), 1000u + 383333u);
}

}  // namespace
}  // namespace platform::virtual_display

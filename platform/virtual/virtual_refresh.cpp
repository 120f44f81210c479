#include "platform/virtual/virtual_refresh.h"

namespace platform::virtual_display {

namespace {

constexpr std::uint64_t kUsPerSecond = 1000000;

unsigned Rate(const RefreshGrid& grid) { return grid.hz != 0 ? grid.hz : 60; }

}  // namespace

std::uint64_t RefreshCountAt(const RefreshGrid& grid, std::uint64_t nowUs) {
    if (nowUs < grid.originUs) {
        return 0;
    }
    const unsigned hz = Rate(grid);
    // One microsecond of slack (hz in these units): the clock may read a refresh's time rounded
    // down.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(nowUs - grid.originUs) * hz + hz;
    return static_cast<std::uint64_t>(scaled / kUsPerSecond);
}

std::uint64_t RefreshTimeUs(const RefreshGrid& grid, std::uint64_t msc) {
    const unsigned __int128 offset = static_cast<unsigned __int128>(msc) * kUsPerSecond / Rate(grid);
    return grid.originUs + static_cast<std::uint64_t>(offset);
}

}  // namespace platform::virtual_display

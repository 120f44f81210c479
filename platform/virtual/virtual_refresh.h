// The virtual display's refresh count: refreshes fall on an exact grid from
// the moment its first output opened, one period of the output's rate apart,
// and a frame is shown at the refresh that had last begun when its Present's
// wait ended. Pure arithmetic on the virtual clock's microseconds.
#pragma once

#include <cstdint>

namespace platform::virtual_display {

struct RefreshGrid {
    std::uint64_t originUs = 0;
    unsigned hz = 60;
};

// The refresh count (MSC) at time nowUs. Refresh k begins at originUs + k * 1e6 / hz; the
// virtual clock's steps carry their remainder, so after k plain frames it reads that time to
// within a microsecond, which counts as reached.
std::uint64_t RefreshCountAt(const RefreshGrid& grid, std::uint64_t nowUs);

// When refresh `msc` began (UST), in whole microseconds.
std::uint64_t RefreshTimeUs(const RefreshGrid& grid, std::uint64_t msc);

}  // namespace platform::virtual_display

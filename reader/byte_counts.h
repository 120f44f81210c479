// Ranks among many byte values (a picture's levels) from their counts: the k-th smallest without
// sorting or selecting among the values themselves, which for a whole screen's pixels takes a
// pass of the data instead of several.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace reader {

class ByteCounts {
public:
    void Add(std::uint8_t value) {
        ++counts_[value];
        ++total_;
    }
    std::size_t total() const { return total_; }
    // The k-th smallest value counted (0-based, k < total()), the value std::nth_element would
    // put at position k of the values.
    std::uint8_t NthSmallest(std::size_t k) const;

private:
    std::array<std::size_t, 256> counts_{};
    std::size_t total_ = 0;
};

}  // namespace reader

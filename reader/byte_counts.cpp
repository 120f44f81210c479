/*
 * Walks the 256 counts upward, summing them, and returns the first value whose running total
 * exceeds k.
 */
#include "reader/byte_counts.h"

namespace reader {

std::uint8_t ByteCounts::NthSmallest(std::size_t k) const {
    std::size_t below = 0;
    for (std::size_t value = 0; value < counts_.size(); ++value) {
        below += counts_[value];
        if (k < below) {
            return static_cast<std::uint8_t>(value);
        }
    }
    return 255;
}

}  // namespace reader

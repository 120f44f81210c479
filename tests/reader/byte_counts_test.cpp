// Ranks from counts against std::nth_element over the values themselves, on seeded random
// values from one value to many, narrow and wide spreads, every rank from the least to the
// greatest.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "reader/byte_counts.h"

TEST(ByteCounts, NthSmallestIsWhatSelectionGives) {
    std::mt19937 random(2021);
    for (int trial = 0; trial < 400; ++trial) {
        const std::size_t n = 1 + random() % (trial < 200 ? 9 : 3000);
        const unsigned spread = 1 + random() % 256;
        const unsigned base = random() % (257 - spread);
        std::vector<std::uint8_t> values(n);
        reader::ByteCounts counts;
        for (std::uint8_t& v : values) {
            v = static_cast<std::uint8_t>(base + random() % spread);
            counts.Add(v);
        }
        ASSERT_EQ(counts.total(), n);
        for (const std::size_t k : {std::size_t{0}, n / 100, n / 2, n * 95 / 100, n * 99 / 100, n - 1}) {
            std::vector<std::uint8_t> selected = values;
            std::nth_element(selected.begin(), selected.begin() + static_cast<long>(k), selected.end());
            ASSERT_EQ(counts.NthSmallest(k), selected[k]) << "trial " << trial << ", k " << k << " of " << n;
        }
    }
}

// How every frame benchmark is timed: in microseconds, repeated, and summarised by its minimum
// and median besides the mean (a shared machine only ever makes a run slower).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace frames {

inline void WithFrameStatistics(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMicrosecond)
        ->Repetitions(12)
        ->MinTime(0.04)
        ->ComputeStatistics("min", [](const std::vector<double>& values) {
            return *std::min_element(values.begin(), values.end());
        });
}

}  // namespace frames

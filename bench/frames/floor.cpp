// The memory floor of one frame: no drawing can write a frame faster than memset writes its bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/frames/frame_sizes.h"
#include "bench/frames/statistics.h"

namespace frames {

namespace {

// Times one fill of a frame's bytes with 0xFF. DoNotOptimize on the pointer and ClobberMemory
// after each fill stop the compiler from dropping the memset as a dead store, so every iteration
// writes FrameBytes(size) bytes, e.g. 1920 x 1080 x 2 = 4147200.
void Memset(benchmark::State& state, ScreenSize size) {
    const std::size_t bytes = FrameBytes(size);
    const auto frame = std::make_unique<unsigned char[]>(bytes);
    for (auto _ : state) {
        std::memset(frame.get(), 0xFF, bytes);
        benchmark::DoNotOptimize(frame.get());
        benchmark::ClobberMemory();
    }
}

void MemsetMemcpy(benchmark::State& state, ScreenSize size) {
    const std::size_t bytes = FrameBytes(size);
    const auto offscreen = std::make_unique<unsigned char[]>(bytes);
    const auto backBuffer = std::make_unique<unsigned char[]>(bytes);
    for (auto _ : state) {
        std::memset(offscreen.get(), 0xFF, bytes);
        // Forces the fill to be written out before the copy reads it, so the two passes are timed
        // as two.
        benchmark::ClobberMemory();
        std::memcpy(backBuffer.get(), offscreen.get(), bytes);
        benchmark::DoNotOptimize(backBuffer.get());
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Names carry the size, e.g. "floor/memset/1024x768".
void RegisterFloorBenchmarks(ScreenSize size) {
    WithFrameStatistics(benchmark::RegisterBenchmark(("floor/memset/" + SizeName(size)).c_str(), Memset, size));
    WithFrameStatistics(
        benchmark::RegisterBenchmark(("floor/memset+memcpy/" + SizeName(size)).c_str(), MemsetMemcpy, size));
}

}  // namespace frames

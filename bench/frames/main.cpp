// One run for every whole-frame time, so their ratios compare like with like on a loaded machine.
// Each case runs in repetitions; the minimum CPU time is the figure least disturbed by others.
#include <benchmark/benchmark.h>

#include "bench/frames/frame_sizes.h"

int main(int argc, char** argv) {
    for (const frames::ScreenSize size : frames::kScreenSizes) {
        frames::RegisterFloorBenchmarks(size);
        frames::RegisterToolBenchmarks(size);
        frames::RegisterCairoBenchmarks(size);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#!/usr/bin/env bash
# The full soak: builds the program as scripts/run.sh does (build/, Release) and runs it headless
# for 100,050 frames in each of the three layouts (tests/soak/soak.sh), so the frame counter wraps at
# 99999 and the millisecond clock at 2^32 in every run, while keys, clicks, focus changes, lost
# devices and stalls keep coming. Resident memory and open file descriptors must stay flat after the
# warm-up. A few minutes on two cores.
# Usage: scripts/soak.sh [FRAMES_PER_LAYOUT]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOSTRIVAN_TESTS=OFF -DOSTRIVAN_BENCHMARKS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target ostrivan
exec tests/soak/soak.sh build/ostrivan "${1:-100050}"

#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for a bounded
# time, starting from its seed corpus in tests/fuzz/corpus/. Stops at the first
# failure; the input that caused it is left in build-fuzz/findings/. Keep it as
# tests/fuzz/crashes/TARGET/NAME, where CTest replays it in every build.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 20; about 2 minutes in all, plus the build)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
jobs=$(nproc)

# Each target with the options that bound one input's work: the largest input worth trying, and
# for the patterns (whole frames up to 8192 pixels a side) and the photo decoders (pictures up to the
# reader's 100-megapixel limit, several copies of one while it is decoded and turned upright) the
# time and memory one case may take.
targets=(
  "version_block -max_len=4096"
  "dialog_template -max_len=2048"
  "patterns -max_len=64 -timeout=30 -rss_limit_mb=2048"
  "script -max_len=4096"
  "settings -max_len=1024"
  "command_line -max_len=512 -timeout=10"
  "photo_decoders -max_len=8192 -timeout=60 -rss_limit_mb=3072 -dict=tests/fuzz/photo_decoders.dict"
)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DOSTRIVAN_FUZZ=ON >/dev/null
names=()
for entry in "${targets[@]}"; do
  names+=("fuzz_${entry%% *}")
done
cmake --build build-fuzz -j "$jobs" --target "${names[@]}"

mkdir -p build-fuzz/findings
for entry in "${targets[@]}"; do
  read -r name options <<<"$entry"
  # The run's own corpus grows in build-fuzz; the committed seeds stay as they are.
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  echo "fuzz_$name: ${seconds}s"
  # shellcheck disable=SC2086  # the options are separate words
  if ! build-fuzz/tests/fuzz/fuzz_"$name" $options -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix=build-fuzz/findings/"$name"- "$corpus" tests/fuzz/corpus/"$name" \
      >build-fuzz/findings/"$name".log 2>&1; then
    tail -n 60 build-fuzz/findings/"$name".log
    echo "fuzz_$name failed: the input is in build-fuzz/findings/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' build-fuzz/findings/"$name".log || true
done

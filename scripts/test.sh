#!/usr/bin/env bash
# Runs the whole test suite on a fresh Debian 12 machine: installs the packages,
# builds with warnings as errors and runs every test, then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test again.
# Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install_packages.sh

jobs=$(nproc)

# build-test/ and build-sanitize/ are this command's own, apart from the run command's build/.
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTRIVAN_WERROR=ON -DOSTRIVAN_TESTS=ON \
  -DOSTRIVAN_BENCHMARKS=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

# The README's own build (Release) must build with warnings as errors too; the programs alone.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DOSTRIVAN_WERROR=ON -DOSTRIVAN_TESTS=OFF \
  -DOSTRIVAN_BENCHMARKS=OFF
cmake --build build-release -j "$jobs" --target ostrivan ostrivan-read
# The Debian package: built, checked by lintian, installed, run and purged.
tests/package/package_check.sh

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DOSTRIVAN_WERROR=ON -DOSTRIVAN_SANITIZE=ON \
  -DOSTRIVAN_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# Both suites include the short soak (tests/soak: a few seconds here, about 90 s under the
# sanitizers). Fuzzing: each of the six fuzz targets for 20 seconds under libFuzzer (clang,
# sanitizers on), 120 s in all plus the clang build of build-fuzz/ (a few minutes); see scripts/fuzz.sh.
scripts/fuzz.sh 20

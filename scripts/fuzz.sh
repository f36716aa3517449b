#!/usr/bin/env bash
# Installs what is missing, builds the parsers' fuzz targets with clang and
# the address and undefined-behaviour sanitizers into build-fuzz/ (or
# $VOLTRANE_FUZZ_BUILD_DIR), and runs them side by side for a short while.
#   scripts/fuzz.sh                  every fuzz target, 20 s each
#   VOLTRANE_FUZZ_SECONDS=300 scripts/fuzz.sh -R frame_hunter
# Further arguments go to ctest. Crashing inputs land in
# build-fuzz/fuzz-artifacts/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VOLTRANE_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${VOLTRANE_FUZZ_SECONDS:-20}

"$root/scripts/install-deps.sh" --fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVOLTRANE_FUZZ=ON -DVOLTRANE_BUILD_TESTS=OFF -DVOLTRANE_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --target voltrane-fuzzers --parallel "$(nproc)"
# Every target at once, even on fewer cores than targets: the run then takes
# about VOLTRANE_FUZZ_SECONDS in all rather than a multiple of it.
targets=$(find "$root/tests/fuzz" -maxdepth 1 -name '*_fuzzer.cpp' | wc -l)
jobs=$(nproc)
if (( targets > jobs )); then jobs=$targets; fi
ctest --test-dir "$build" -L fuzz --output-on-failure --parallel "$jobs" "$@"

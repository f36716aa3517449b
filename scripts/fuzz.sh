#!/usr/bin/env bash
# Installs what is missing, builds the parsers' fuzz targets with clang and
# the address and undefined-behaviour sanitizers into build-fuzz/ (or
# $VOLTRANE_FUZZ_BUILD_DIR), and runs them for a short while each.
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
ctest --test-dir "$build" -L fuzz --output-on-failure --parallel "$(nproc)" "$@"

#!/usr/bin/env bash
# Configures and builds Voltrane into build/ (or $VOLTRANE_BUILD_DIR).
# scripts/run.sh builds the program into build/, scripts/test.sh the tests into build-tests/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VOLTRANE_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (unit, gui under Xvfb, e2e).
# Extra arguments go to ctest, e.g. scripts/test.sh -L unit
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VOLTRANE_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" --test
"$root/scripts/build.sh" -DVOLTRANE_BUILD_TESTS=ON -DVOLTRANE_WERROR=ON
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"

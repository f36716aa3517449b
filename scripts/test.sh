#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (unit, gui under Xvfb, e2e).
# Extra arguments go to ctest, e.g. scripts/test.sh -L unit
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The test build has its own folder (build-tests/), so that scripts/run.sh and this script never
# rebuild each other's tree with their different options.
build=${VOLTRANE_TEST_BUILD_DIR:-$root/build-tests}
"$root/scripts/install-deps.sh" --test
VOLTRANE_BUILD_DIR=$build "$root/scripts/build.sh" -DVOLTRANE_BUILD_TESTS=ON -DVOLTRANE_WERROR=ON
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@"

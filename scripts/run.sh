#!/usr/bin/env bash
# Installs what is missing, builds and starts Voltrane.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DVOLTRANE_BUILD_TESTS=OFF -DVOLTRANE_WERROR=OFF
exec "${VOLTRANE_BUILD_DIR:-$root/build}/voltrane" "$@"

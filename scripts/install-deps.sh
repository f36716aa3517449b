#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running or testing Voltrane needs,
# asking apt only for those that are missing.
#   install-deps.sh          build and run
#   install-deps.sh --test   build, run and test
#   install-deps.sh --fuzz   as --test, and clang with its sanitizer and fuzzer runtimes
set -euo pipefail

# libcanberra-pulse lets the click sounds reach the desktop's sound server
# (PulseAudio, or PipeWire's Pulse server) directly rather than through ALSA.
packages=(build-essential cmake ninja-build pkg-config
          libwxgtk3.2-dev libssl-dev libcurl4-openssl-dev ca-certificates
          libcanberra-dev libcanberra-pulse
          python3 python3-pil fonts-dejavu-core)
if [[ "${1:-}" == "--test" || "${1:-}" == "--fuzz" ]]; then
  # openbox: the window manager some GUI tests run the program under.
  packages+=(libgtest-dev libgmock-dev xvfb xauth x11-utils xdotool openbox openssl python3-aiosmtpd)
fi
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Please install as root: apt-get install ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

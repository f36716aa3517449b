#!/usr/bin/env bash
# Runs a command inside a private Xvfb server: xvfb-run.sh WIDTHxHEIGHT command [args...]
# The server picks a free display itself (-displayfd), so parallel tests never collide.
set -euo pipefail
screen=$1; shift
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; rm -f "$fifo"' EXIT
read -r -t 20 display <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
export GDK_BACKEND=x11
unset WAYLAND_DISPLAY
"$@"

#!/usr/bin/env bash
# Runs a command inside a private Xvfb server: xvfb-run.sh WIDTHxHEIGHT command [args...]
# The server picks a free display itself (-displayfd), so parallel tests never collide.
# The command starts only once the server has answered a client on that display (a
# loaded machine can take long to get there), so that a server that is slow, or that
# never serves, is not the test's failure; should the command fail, the server's own
# messages follow its output.
set -euo pipefail
screen=$1; shift
work=$(mktemp -d)
fifo=$work/displayfd
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$fifo" 2>"$work/xvfb.log" &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
server_messages() { echo "--- Xvfb said:" >&2; cat "$work/xvfb.log" >&2; }
read -r -t 60 display <"$fifo" || { echo "Xvfb did not start" >&2; server_messages; exit 1; }
export DISPLAY=":$display"
export GDK_BACKEND=x11
unset WAYLAND_DISPLAY
# Up to a minute for the first client to be served.
for _ in $(seq 600); do
  xdpyinfo >/dev/null 2>&1 && break
  kill -0 $xvfb_pid 2>/dev/null || break
  sleep 0.1
done
if ! xdpyinfo >/dev/null 2>&1; then
  echo "Xvfb on $DISPLAY serves no client" >&2
  server_messages
  exit 1
fi
status=0
"$@" || status=$?
if [[ $status -ne 0 ]] && ! kill -0 $xvfb_pid 2>/dev/null; then
  echo "Xvfb on $DISPLAY ended before the command did" >&2
  server_messages
fi
exit $status

#!/bin/sh
# on_xvfb.sh COMMAND [ARGS...]
# Runs a command on a virtual X server of its own (1600x1000, 24 bits) and stops the server by its pid after.
# Xvfb takes the display number itself (-displayfd): it claims the number by its lock file and tells it once
# it accepts clients, so tests started side by side never race for one (xvfb-run -a looks first and starts
# after, and fails when another test took the number in between). The command's exit status is kept.
dir=$(mktemp -d "${TMPDIR:-/tmp}/kalvero-xvfb.XXXXXX") || exit 1
mkfifo "$dir/display" || exit 1
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP
read -r number <"$dir/display"
if [ -z "$number" ]; then
  echo "on_xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
status=0
DISPLAY=:$number "$@" || status=$?
exit "$status"

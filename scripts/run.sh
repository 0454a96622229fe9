#!/usr/bin/env bash
# Installs what is needed, builds the programs (not the test suite), builds the demo catalogue beside the
# program and starts it through the launcher. Without a display it runs on a virtual one (Xvfb) and saves a
# screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."
log="$PWD/build/run.log"
mkdir -p build
: >"$log"
# Shows the log of a step that failed; a step that worked says nothing.
step() {
  local what="$1"
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "$what failed:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}
step "Installing the packages" bash scripts/install-deps.sh
echo "Building the programs (the first build takes some minutes) ..."
step "The build" env KALVERO_TARGETS="KalveroCatalog KalveroCatalogStart KalveroCatalogBuilder" \
  bash scripts/build.sh build
# The builder refuses root unless told; a container runs this as root.
allow_root=()
[ "$(id -u)" -eq 0 ] && allow_root=(--allow-root)
echo "Building the demo catalogue ..."
step "The demo catalogue" build/bin/KalveroCatalogBuilder "${allow_root[@]}" --draw-artwork demo build/bin
bin="$PWD/build/bin"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # The launcher starts the catalogue by its bare name, from the current folder first.
  cd "$bin"
  exec ./KalveroCatalogStart
fi

echo "No display: running the catalogue on a virtual display (Xvfb) to take a screenshot."
shot="$PWD/build/screenshot.png"
n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
# Each helper leaves the shell's job table at once: the catalogue ends the launcher by a signal, which the
# shell would otherwise report ("Killed").
Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
disown "$xvfb"
wm=
launcher=
catalogue=
# Ends what this script started, by pid and in order: the catalogue first, so it never sees its display go.
stop() {
  for pid in $catalogue $launcher $wm $xvfb; do
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
}
trap stop EXIT
export DISPLAY=":$n"
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
disown "$wm"
(cd "$bin" && exec ./KalveroCatalogStart) >>"$log" 2>&1 &
launcher=$!
disown "$launcher"
# The catalogue's window, found by its class; its process is the one to end afterwards.
window=
for _ in $(seq 1 600); do
  window=$(xdotool search --onlyvisible --class '^KalveroCatalog$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "The catalogue did not show its window within a minute; see $log" >&2
  exit 1
fi
catalogue=$(xdotool getwindowpid "$window")
# The launcher's fade and the list's first growing are over well within this.
sleep 3
import -window root "$shot"
echo "Screenshot of the catalogue: $shot"

#!/usr/bin/env bash
# Installs what is needed, builds, builds the demo catalogue beside the program and starts it through the
# launcher. Without a display it runs on a virtual one (Xvfb) and saves a screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
# The builder refuses root unless told; a container runs this as root.
allow_root=()
[ "$(id -u)" -eq 0 ] && allow_root=(--allow-root)
build/bin/KalveroCatalogBuilder "${allow_root[@]}" --draw-artwork demo build/bin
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
Xvfb ":$n" -screen 0 1600x1000x24 >/dev/null 2>&1 &
xvfb=$!
# Ends only what this script started, by pid; the catalogue ends by itself when its display goes away.
trap 'kill $launcher $wm $xvfb 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=":$n"
openbox >/dev/null 2>&1 &
wm=$!
(cd "$bin" && exec ./KalveroCatalogStart) &
launcher=$!
sleep 12
import -window root "$shot"
echo "Screenshot of the catalogue: $shot"

#!/usr/bin/env bash
# Builds and runs the benchmarks: the browser on a 10,000-pattern catalogue and the launcher's shape.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
build/bin/bench_browser "${1:-10000}" "${2:-20}"
[ -x build/bin/bench_region_from_bitmap ] && build/bin/bench_region_from_bitmap || true

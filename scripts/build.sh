#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as first argument, with further CMake options after it).
# KALVERO_TARGETS="a b" builds only those targets (and what they need) instead of everything.
# Uses ccache when the machine has it: rebuilds of an unchanged tree then take seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are words
ninja -C "$dir" ${KALVERO_TARGETS:-}

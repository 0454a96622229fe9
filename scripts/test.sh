#!/usr/bin/env bash
# Installs what is needed, checks the formatting, builds, and runs every test: the plain build, then the
# same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j2
if [ "${KALVERO_SKIP_SANITIZERS:-0}" != "1" ]; then
  bash scripts/build.sh build-asan -DKALVERO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  ctest --test-dir build-asan --output-on-failure -j2
fi

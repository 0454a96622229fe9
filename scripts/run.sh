#!/usr/bin/env bash
# Installs what is needed, builds, builds the demo catalogue beside the program and starts the catalogue on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
build/bin/KalveroCatalogBuilder --draw-artwork demo build/bin
exec build/bin/KalveroCatalog "$@"

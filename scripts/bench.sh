#!/usr/bin/env bash
# Builds and runs the benchmarks: the start on the demo catalogue, then the browser on made-up catalogues of
# 1,000, 10,000 and 50,000 patterns (20 sizes each; built once into the temporary folder and kept), then the
# launcher's shape. Each browser run measures the refreshes (every filter, and a size typed in the search
# field), the value lists and the detail load. BENCH_SIZES="1000 10000" chooses the catalogues.
# BENCH_SERVER=1 (root only) adds the program's refresh and detail load over a private Firebird server on
# loopback beside the same on the embedded engine; BENCH_SERVER_SIZES="1000 10000" chooses its catalogues.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
demo="${TMPDIR:-/tmp}/kalvero-bench-demo"
if [ ! -f "$demo/KALVERO.FDB" ]; then
    # The builder refuses root unless told; a container runs this as root.
    allow_root=()
    [ "$(id -u)" -eq 0 ] && allow_root=(--allow-root)
    build/bin/KalveroCatalogBuilder "${allow_root[@]}" demo "$demo" --draw-artwork >/dev/null
fi
build/bin/bench_browser --start-of "$demo"
for n in ${BENCH_SIZES:-1000 10000 50000}; do
    build/bin/bench_browser "$n" 20
done
if [ "${BENCH_SERVER:-0}" = 1 ]; then
    server_dir=$(mktemp -d)
    trap 'bash tests/support/firebird_server.sh stop "$server_dir"; rm -rf "$server_dir"' EXIT
    port=$(bash tests/support/firebird_server.sh start "$server_dir")
    ISC_PASSWORD=$(cat "$server_dir/admin.password")
    export ISC_PASSWORD
    for n in ${BENCH_SERVER_SIZES:-1000 10000}; do
        build/bin/bench_browser --server "127.0.0.1/$port" "$n" 20
    done
fi
[ -x build/bin/bench_region_from_bitmap ] && build/bin/bench_region_from_bitmap || true

#!/usr/bin/env bash
# Builds and runs the benchmarks: the start on the demo catalogue, then the browser on made-up catalogues of
# 1,000, 10,000 and 50,000 patterns (20 sizes each; built once into the temporary folder and kept), then the
# launcher's shape. Each browser run measures the refreshes (every filter, and a size typed in the search
# field), the value lists and the detail load. BENCH_SIZES="1000 10000" chooses the catalogues;
# BENCH_SIZES="10000 200000" takes the 200,000-pattern one too (its build takes minutes, and the reference
# statements are left out above 50,000 patterns).
# BENCH_SERVER=1 (root only) adds the program's refresh and detail load over a private Firebird server on
# loopback beside the same on the embedded engine; BENCH_SERVER_SIZES="1000 10000" chooses its catalogues;
# then 1, 5, 20 and 50 seats (processes of their own, as the seat user) working at once, and the server's
# memory for 100 idle seats, on the catalogue of BENCH_SEATS_SIZE patterns (10000).
# BENCH_LINK=1 (root only) measures a seat of such a server behind a slow link (BENCH_LINK_DELAY_MS each way,
# 25 by default): the start, a pattern's details, a refresh and the value lists, with their statements and
# round trips, on the catalogue of BENCH_LINK_SIZE patterns (1000). The server and the relay run in a private
# network namespace (unshare -n) where the machine allows one, else on this machine's loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
demo="${TMPDIR:-/tmp}/kalvero-bench-demo"
# The builder refuses root unless told; a container runs this as root.
allow_root=()
[ "$(id -u)" -eq 0 ] && allow_root=(--allow-root)
if [ ! -f "$demo/KALVERO.FDB" ]; then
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
    KALVERO_SEAT_PASSWORD=$(head -c 12 /dev/urandom | base64 | tr -d '/+=')
    KALVERO_SERVER_PID=$(cat "$server_dir/server.pid")
    export ISC_PASSWORD KALVERO_SEAT_PASSWORD KALVERO_SERVER_PID
    build/bin/KalveroCatalogBuilder "${allow_root[@]}" --add-seat-user "127.0.0.1/$port" >/dev/null
    for n in ${BENCH_SERVER_SIZES:-1000 10000}; do
        build/bin/bench_browser --server "127.0.0.1/$port" "$n" 20
    done
    build/bin/bench_browser --seats "127.0.0.1/$port" "${BENCH_SEATS_SIZE:-10000}" 20
fi
if [ "${BENCH_LINK:-0}" = 1 ]; then
    # The server's start, the seat user and the measurement, in one shell so the namespace holds them all.
    link_run='
        set -euo pipefail
        ip link set lo up 2>/dev/null || true
        server_dir=$(mktemp -d)
        trap '\''bash tests/support/firebird_server.sh stop "$server_dir"; rm -rf "$server_dir"'\'' EXIT
        port=$(bash tests/support/firebird_server.sh start "$server_dir")
        ISC_PASSWORD=$(cat "$server_dir/admin.password")
        KALVERO_SEAT_PASSWORD=$(head -c 12 /dev/urandom | base64 | tr -d "/+=")
        export ISC_PASSWORD KALVERO_SEAT_PASSWORD
        build/bin/KalveroCatalogBuilder "$@" --add-seat-user "127.0.0.1/$port" >/dev/null
        build/bin/bench_browser --link "127.0.0.1/$port" "${BENCH_LINK_SIZE:-1000}" 20'
    if unshare -n true 2>/dev/null; then
        echo "== a seat behind a slow link, in a private network namespace"
        unshare -n bash -c "$link_run" link "${allow_root[@]}"
    else
        echo "== a seat behind a slow link, on this machine's loopback (no private network namespace here)"
        bash -c "$link_run" link "${allow_root[@]}"
    fi
fi
[ -x build/bin/bench_region_from_bitmap ] && build/bin/bench_region_from_bitmap || true

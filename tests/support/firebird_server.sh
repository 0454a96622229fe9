#!/usr/bin/env bash
# A private Firebird 3 server on a loopback port of its own, for tests and benchmarks. It keeps everything in
# one folder (configuration, security database, lock and temporary files) and never touches the system's
# service, its port or its security database.
#
#   firebird_server.sh start DIR   starts it; DIR/port and DIR/server.pid name it; prints the port
#   firebird_server.sh stop DIR    ends the server started in DIR, by its pid
#
# The administrator's (SYSDBA's) password is KALVERO_SERVER_PASSWORD when set, else made up at random; either
# way it is written to DIR/admin.password (readable by its owner only), never passed on a command line.
#
# Exit status 77 when the server cannot run here (not root, or the package firebird3.0-server is missing),
# with the reason on stderr.
set -euo pipefail

SERVER=/usr/sbin/firebird
ROOT_SOURCE=/usr/lib/x86_64-linux-gnu/firebird/3.0
SECURITY_SQL=/usr/share/firebird/3.0/security.sql

skip() {
  echo "$1" >&2
  exit 77
}

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start() {
  local dir=$1 password=${KALVERO_SERVER_PASSWORD:-}
  [ "$(id -u)" -eq 0 ] || skip "needs root: the server must read the catalogue wherever the test puts it"
  [ -x "$SERVER" ] || skip "$SERVER is missing (package firebird3.0-server)"
  [ -f "$SECURITY_SQL" ] || skip "$SECURITY_SQL is missing (package firebird3.0-server)"
  command -v isql-fb >/dev/null || skip "isql-fb is missing (package firebird3.0-utils)"
  dir=$(realpath -m "$dir")
  mkdir -p "$dir/root/intl" "$dir/lock" "$dir/tmp"
  if [ -z "$password" ]; then
    if [ -s "$dir/admin.password" ]; then
      password=$(cat "$dir/admin.password")
    else
      password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    fi
  fi
  (umask 077 && printf '%s\n' "$password" >"$dir/admin.password")
  # The installed engine's files by link; the character-set module is refused through a link, so copied.
  local name
  for name in firebird.msg lib plugins plugins.conf UDF intl/fbintl.conf; do
    ln -sfn "$ROOT_SOURCE/$name" "$dir/root/$name"
  done
  cp "$ROOT_SOURCE/intl/libfbintl.so" "$dir/root/intl/"
  export FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" FIREBIRD_TMP="$dir/tmp"
  unset ISC_USER ISC_PASSWORD

  # A restart in the same folder takes the same port again, so the seats find their server where it was.
  local port previous=""
  [ -s "$dir/port" ] && previous=$(cat "$dir/port")
  for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    if [ -n "$previous" ]; then
      port=$previous
      [ "$attempt" -lt 5 ] || break
      if listening "$port"; then
        sleep 0.2
        continue
      fi
    fi
    listening "$port" && continue
    cat >"$dir/root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
IpcName = kalvero_$port
EOF
    if [ ! -f "$dir/security3.fdb" ]; then
      # The security database as the package makes it, opened by the embedded engine of isql-fb.
      echo "create database '$dir/security3.fdb';" | isql-fb -q -user SYSDBA >/dev/null
      isql-fb -q -user SYSDBA -i "$SECURITY_SQL" "$dir/security3.fdb" >/dev/null
      local quoted=${password//\'/\'\'}
      echo "create or alter user sysdba password '$quoted';" | isql-fb -q -user SYSDBA "$dir/security3.fdb"
    fi
    "$SERVER" </dev/null >"$dir/server.log" 2>&1 &
    local pid=$!
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      if listening "$port"; then
        echo "$port" >"$dir/port"
        echo "$pid" >"$dir/server.pid"
        echo "$port"
        return 0
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "the Firebird server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
}

stop() {
  local dir=$1 pid
  [ -f "$dir/server.pid" ] || return 0
  pid=$(cat "$dir/server.pid")
  rm -f "$dir/server.pid"
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

case "${1:-}" in
  start) start "${2:?folder}" ;;
  stop) stop "${2:?folder}" ;;
  *)
    echo "usage: $0 start DIR | stop DIR" >&2
    exit 2
    ;;
esac

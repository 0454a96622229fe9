#!/bin/sh
# contained.sh REAPER TEST [ARGS...]
# Runs one test so that nothing it starts outlives it: whatever the test leaves running (a failed assertion
# before its clean-up, a grandchild it never knew of) would otherwise keep CTest's output pipe open until the
# test's timeout.
#
# As root the test runs in a PID namespace of its own, whose processes the kernel ends together with its
# first process, the reaper (tests/support/reaper.c); otherwise in a process group of its own, ended when the test ends (a process that left the
# group escapes that). The test's exit status is kept.
reaper=$1
shift
if [ "$(id -u)" = 0 ] && [ -z "$KALVERO_CONTAINED" ] &&
  unshare --pid --fork --kill-child --mount-proc true 2>/dev/null; then
  # The database engine's machine-wide lock folder becomes the test's own (a memory file system that goes
  # with the namespace): a test killed while the engine held a lock there would otherwise stop every later
  # attach on the machine. The reaper is the namespace's first process; the test runs as its child, with
  # ordinary signal handling.
  # For the same reason the test's programs get a session runtime folder of their own, where they keep
  # their engine folders.
  KALVERO_CONTAINED=1 exec unshare --pid --fork --kill-child --mount-proc sh -c '
    mkdir -p /tmp/firebird && mount -t tmpfs -o size=256m,mode=1777 kalvero-test-lock /tmp/firebird
    XDG_RUNTIME_DIR=$(mktemp -d /tmp/firebird/run.XXXXXX) && export XDG_RUNTIME_DIR
    exec "$0" "$@"' "$reaper" "$@"
fi
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kalvero-test-run.XXXXXX") && export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
set -m
"$@" &
test_pid=$!
trap 'kill -TERM -- -$test_pid 2>/dev/null' TERM INT HUP
wait $test_pid
status=$?
kill -KILL -- -$test_pid 2>/dev/null
exit $status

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
  # The reaper is the namespace's first process; the test runs as its child, with ordinary signal handling.
  KALVERO_CONTAINED=1 exec unshare --pid --fork --kill-child --mount-proc "$reaper" "$@"
fi
set -m
"$@" &
test_pid=$!
trap 'kill -TERM -- -$test_pid 2>/dev/null' TERM INT HUP
wait $test_pid
status=$?
kill -KILL -- -$test_pid 2>/dev/null
exit $status

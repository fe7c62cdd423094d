#!/usr/bin/env bash
# Runs tests on one core shared with busy loops, as on a loaded machine, to find tests whose
# outcome depends on how fast the machine is.
#
#   scripts/busy-core-check.sh [options] PRESET REGEX   ctest --preset PRESET -R REGEX
#   scripts/busy-core-check.sh [options] --gtest BINARY [FILTER]
#                                                       BINARY --gtest_filter=FILTER
#
# Options (before the preset or --gtest):
#   -c CORE    the core the loops and the tests share (default 7, or BUSY_CORE)
#   -n LOOPS   how many busy loops (default 7, or BUSY_LOOPS)
#
# It starts the loops (`sh -c 'while :; do :; done'`) pinned to CORE, runs the tests pinned to
# the same core (the tests' own children inherit the pin), stops the loops on exit however the
# script ends, and prints the summary line last: CTest's "N% tests passed, ..." or GoogleTest's
# "[  PASSED  ]" and "[  FAILED  ]" lines. The exit status is the tests'. Without a display the
# tests run under a virtual X server, as scripts/test.sh runs them; the server itself is not
# pinned. The preset's build must be done first; CTEST_PARALLEL_LEVEL is honoured.
#
#   scripts/busy-core-check.sh debug 'LuaTimeLimitTest|CloseRequest'
#   scripts/busy-core-check.sh -c 3 --gtest build/debug/tests/os_tests 'MainThreadInterrupt*'
set -euo pipefail
cd "$(dirname "$0")/.."

core="${BUSY_CORE:-7}"
loops="${BUSY_LOOPS:-7}"
while [ $# -ge 2 ]; do
  case "$1" in
    -c) core="$2" ;;
    -n) loops="$2" ;;
    *) break ;;
  esac
  shift 2
done

usage="usage: $0 [-c CORE] [-n LOOPS] PRESET REGEX | [-c CORE] [-n LOOPS] --gtest BINARY [FILTER]"
if [ "${1:-}" = "--gtest" ]; then
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  tests=("$2" "--gtest_filter=${3:-*}")
  summary='^\[  (PASSED|FAILED)  \]'
else
  [ $# -eq 2 ] || { echo "$usage" >&2; exit 2; }
  tests=(ctest --preset "$1" -R "$2")
  if [ -n "${CTEST_PARALLEL_LEVEL:-}" ]; then tests+=(--parallel "$CTEST_PARALLEL_LEVEL"); fi
  summary='tests passed'
fi

busy=()
stop_loops() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq "$loops"); do
  taskset -c "$core" sh -c 'while :; do :; done' &
  busy+=("$!")
done

log="$(mktemp)"
trap 'stop_loops; rm -f "$log"' EXIT
pinned=(taskset -c "$core" "${tests[@]}")
status=0
if [ -n "${DISPLAY:-}" ]; then
  "${pinned[@]}" 2>&1 | tee "$log" || status=$?
else
  # -noreset: the server must outlive each test's last window, or the next test finds no display.
  xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "${pinned[@]}" 2>&1 | tee "$log" || status=$?
fi
echo "---- on core $core with $loops busy loops: ${tests[*]}"
grep -E "$summary" "$log" || echo "no summary line: the run did not finish"
exit "$status"

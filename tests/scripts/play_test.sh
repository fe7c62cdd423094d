#!/usr/bin/env bash
# scripts/play.sh without a display, run from a copy of the repository's layout in which the
# dependency install (scripts/install-deps.sh) and the build (`cmake`, first on PATH) do nothing
# and the game is a stand-in: it checks that its display answers, then waits for a close signal,
# names it and ends with status 0, as the game does.
# For each of TERM, INT and HUP, one signal to the script's own process must reach the game, the
# script must end with the game's status, and the X server xvfb-run started must be gone.
set -euo pipefail
repository=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
report="$tree/game-report"
failures=0

mkdir -p "$tree/scripts" "$tree/bin" "$tree/build/release/app"
cp "$repository/scripts/play.sh" "$tree/scripts/"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/install-deps.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/bin/cmake"
cat >"$tree/build/release/app/kelvaris" <<'GAME'
#!/usr/bin/env python3
import os, signal, socket, sys

number = os.environ["DISPLAY"].lstrip(":").split(".")[0]
with socket.socket(socket.AF_UNIX) as server:
    server.connect(f"/tmp/.X11-unix/X{number}")  # fails when nothing serves the display
with open(f"/tmp/.X{number}-lock") as lock:
    server_pid = lock.read().strip()

def close(signal_number, frame):
    with open("game-report", "a") as report:
        report.write(f"closed {signal.Signals(signal_number).name[3:]}\n")
    sys.exit(0)

for name in ("SIGTERM", "SIGINT", "SIGHUP"):
    signal.signal(getattr(signal, name), close)
with open("game-report", "a") as report:
    report.write(f"ready {os.getpid()} {number} {server_pid}\n")
while True:
    signal.pause()
GAME
chmod +x "$tree/scripts/"*.sh "$tree/bin/cmake" "$tree/build/release/app/kelvaris"

# The games and X servers started, ended by their ids at the end in case a failing script left
# them running.
started=()
clean_up() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tree"
}
trap clean_up EXIT

fail() {
  echo "FAIL ($1): $2" >&2
  failures=$((failures + 1))
}

# Waits up to `seconds` for the command to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

gone() { ! kill -0 "$1" 2>/dev/null; }
game_ready() { grep -q '^ready ' "$report" 2>/dev/null; }

# Job control gives the script its own process group, in which SIGINT is not ignored (a
# background job of a shell without it starts with SIGINT ignored, and cannot trap it).
set -m
for signal in TERM INT HUP; do
  rm -f "$report"
  env -u DISPLAY PATH="$tree/bin:$PATH" "$tree/scripts/play.sh" >"$tree/play-output" 2>&1 &
  script_pid=$!
  if ! wait_for 60 game_ready; then
    fail "$signal" "the game did not start: $(cat "$tree/play-output")"
    kill -KILL "$script_pid" 2>/dev/null || true
    wait "$script_pid" || true
    continue
  fi
  read -r _ game_pid display server_pid < <(grep '^ready ' "$report")
  started+=("$game_pid" "$server_pid")

  kill -s "$signal" "$script_pid"
  if ! wait_for 20 gone "$script_pid"; then
    fail "$signal" "the script did not end"
    kill -KILL "$script_pid"
  fi
  status=0
  wait "$script_pid" || status=$?

  [ "$status" -eq 0 ] || fail "$signal" "the script ended with status $status, not the game's 0"
  grep -qx "closed $signal" "$report" || fail "$signal" "the game did not get the signal"
  if ! wait_for 10 gone "$game_pid"; then fail "$signal" "the game is left running"; fi
  if ! wait_for 10 gone "$server_pid"; then
    fail "$signal" "the X server of display :$display is left running"
  fi
  [ ! -S "/tmp/.X11-unix/X$display" ] || fail "$signal" "display :$display still has its socket"
done

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "play.sh: TERM, INT and HUP each closed the game and its X server"

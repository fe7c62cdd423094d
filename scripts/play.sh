#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game from the repository
# root. Without a display the game runs inside a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target kelvaris

if [ -n "${DISPLAY:-}" ]; then
  exec build/release/app/kelvaris "$@"
fi

# xvfb-run starts the X server, runs the game in it, stops the server when the game ends and
# returns the game's status. A signal that ends xvfb-run itself would leave the game and the
# server running, so this script stays in front: a TERM, INT or HUP sent to it goes to the game,
# which closes as it does on a signal of its own, and the script ends with the game's status once
# the server is stopped. xvfb-run runs in a session of its own, so that Ctrl+C in the terminal
# reaches only this script: the X server would end on it at once, under the game.
game_pid_file=$(mktemp)
trap 'rm -f "$game_pid_file"' EXIT
received=""
trap 'received=TERM' TERM
trap 'received=INT' INT
trap 'received=HUP' HUP
# shellcheck disable=SC2016 # $$ is the inner shell's id, which the game takes on by exec
setsid xvfb-run -a -s "-screen 0 1280x720x24" \
  sh -c 'echo $$ >"$0" && exec "$@"' "$game_pid_file" build/release/app/kelvaris "$@" &
xvfb_run_pid=$!

# Sends the signal to the game. The game's id is written just before it starts: a signal that
# comes earlier waits for it, as long as xvfb-run runs.
send_to_game() {
  while kill -0 "$xvfb_run_pid" 2>/dev/null; do
    if [ -s "$game_pid_file" ]; then
      kill -s "$1" "$(cat "$game_pid_file")" 2>/dev/null || true
      return
    fi
    sleep 0.1
  done
}

# A trapped signal ends the wait early; it goes to the game, and xvfb-run is waited for again.
while :; do
  if [ -n "$received" ]; then
    signal=$received
    received=""
    send_to_game "$signal"
  fi
  status=0
  wait "$xvfb_run_pid" || status=$?
  [ -n "$received" ] || break
done
exit "$status"

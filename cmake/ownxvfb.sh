#!/usr/bin/env bash
# Runs a command on an X server of its own and ends the server after it. Xvfb picks a free display
# number itself and writes it to us (-displayfd), so that many tests starting at once never meet on
# one display, as they can when each guesses a free number before its server starts.
#   ownxvfb.sh [--screen WxHxD] COMMAND [ARG...]
set -uo pipefail
screen=1280x1024x24  # what the tests were written against (xvfb-run's)
if [ "${1:-}" = "--screen" ]; then
  screen=$2
  shift 2
fi
# The server's stdout is our pipe: it writes the display's number there once it takes clients.
# -noreset: an X server resets when its last client leaves, and refuses clients while it does; a
# test polling with xwininfo, each run its last client for a moment, would have the program it
# waits for refused ("could not connect to display").
exec {numbers}< <(exec Xvfb -displayfd 1 -nolisten tcp -noreset -screen 0 "$screen" 2>/dev/null)
server=$!
stop() { kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; }
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
if ! read -r number <&"$numbers" || [ -z "$number" ]; then
  echo "ownxvfb.sh: Xvfb did not start" >&2
  exit 1
fi
exec {numbers}<&-
DISPLAY=":$number" "$@"

#!/usr/bin/env bash
# Runs one GUI test on an X server of its own, so GUI tests can run side by side
# without sharing focus, pointer or windows. Without REKTA_OWN_DISPLAY=1 the
# command runs on whatever display it was given.
set -u
if [ "${REKTA_OWN_DISPLAY:-0}" != 1 ]; then
  exec "$@"
fi
fd_file=$(mktemp)
# -displayfd makes the server pick a free display number itself (no race between tests).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" 2>/dev/null &
server=$!
for _ in $(seq 1 200); do
  [ -s "$fd_file" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
display=$(tr -d '\n' <"$fd_file")
rm -f "$fd_file"
if [ -z "$display" ]; then
  echo "own_display.sh: the X server did not start" >&2
  kill "$server" 2>/dev/null
  exit 1
fi
DISPLAY=":$display" "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc

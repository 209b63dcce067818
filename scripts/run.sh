#!/usr/bin/env bash
# Builds (optimised) and runs the system end to end from build/bin: the
# stand-in servers, then the launcher, which starts the communication process
# and the chart screen. Without a display the windows run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BIN="$PWD/build/bin"
echo "run: installation in $BIN:"
ls -1 "$BIN"

SERVERS_PID=""
cleanup() {
  if [ -n "$SERVERS_PID" ]; then kill "$SERVERS_PID" 2>/dev/null || true; wait "$SERVERS_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -x "$BIN/kivservers" ]; then
  # The stand-in servers print "READY login=<port> <server>=<port> ..." once
  # every server listens.
  LOGIN_PORT="${KIV_LOGIN_PORT:-29100}"
  coproc SERVERS { "$BIN/kivservers" --login-port "$LOGIN_PORT" 2>&1; }
  SERVERS_PID=$SERVERS_PID
  ready=""
  while IFS= read -r -t 10 line <&"${SERVERS[0]}"; do
    echo "kivservers: $line"
    case "$line" in READY*) ready=1; break ;; esac
  done
  if [ -z "$ready" ]; then echo "run: the stand-in servers did not start" >&2; exit 1; fi
fi

if [ -x "$BIN/ZUBLogin" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a "$BIN/ZUBLogin"
  else
    "$BIN/ZUBLogin"
  fi
else
  echo "run: the launcher is not built yet; the stand-in servers ran and stop now"
fi

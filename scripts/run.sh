#!/usr/bin/env bash
# Builds (optimised) and runs the system end to end from build/bin: the
# stand-in servers on the login port that build/bin/QZSERVER.INF names, then
# the launcher, which starts the communication process and the chart screen.
# Without a display the windows run under Xvfb. Until the launcher is built,
# the communication process is started by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BIN="$PWD/build/bin"
echo "run: installation in $BIN:"
ls -1 "$BIN"

SERVERS_PID=""
COM_PID=""
cleanup() {
  for pid in $COM_PID $SERVERS_PID; do
    kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

if [ -x "$BIN/kivservers" ]; then
  # The login port: KIV_LOGIN_PORT, else the one QZSERVER.INF names; the INF
  # is made to agree, so the communication process finds the servers.
  INF="$BIN/QZSERVER.INF"
  INF_PORT="$(sed -n 's/^SERVER_PORT=\([0-9]*\).*/\1/p' "$INF" 2>/dev/null | head -n 1)"
  LOGIN_PORT="${KIV_LOGIN_PORT:-${INF_PORT:-29100}}"
  if [ -f "$INF" ] && [ "$LOGIN_PORT" != "$INF_PORT" ]; then
    sed -i "s/^SERVER_PORT=.*/SERVER_PORT=$LOGIN_PORT\r/" "$INF"
  fi
  # The stand-in servers print "READY login=<port> <server>=<port> ..." once
  # every server listens.
  coproc SERVERS { exec "$BIN/kivservers" --login-port "$LOGIN_PORT" 2>&1; }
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
elif [ -x "$BIN/KIVCOM" ]; then
  # The communication process alone: it reads QZSERVER.INF, waits for a
  # client to log in and shows its tray icon where the desktop has a tray.
  if [ -z "${DISPLAY:-}" ]; then
    (cd "$BIN" && QT_QPA_PLATFORM=offscreen exec "$BIN/KIVCOM") &
  else
    (cd "$BIN" && exec "$BIN/KIVCOM") &
  fi
  COM_PID=$!
  sleep 2
  if kill -0 "$COM_PID" 2>/dev/null; then
    echo "run: KIVCOM runs (pid $COM_PID), logs in at 127.0.0.1:${LOGIN_PORT:-?} when a client asks"
  else
    echo "run: KIVCOM did not stay up" >&2; exit 1
  fi
  echo "run: the launcher is not built yet; the stand-in servers and KIVCOM ran and stop now"
else
  echo "run: the launcher is not built yet; the stand-in servers ran and stop now"
fi

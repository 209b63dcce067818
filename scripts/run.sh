#!/usr/bin/env bash
# Builds (optimised) and runs the whole system from build/bin as a user meets
# it: the stand-in servers on the login port that QZSERVER.INF names, then the
# launcher ZUBLogin. Logging in starts the communication process KIVCOM and
# the chart screen S9140 with the chart library, fed with live ticks.
#
# The stand-in login server accepts one demo user:
#   user id "demo", password "demo1234", certificate password "demo1234".
# The script types them into the login form itself (KIV_AUTO_LOGIN=0 leaves
# the form to you). Without a display the windows run on a private Xvfb
# screen; the script then saves a picture of that screen every few seconds.
#
# Ctrl-C (or the chart screen closing) stops every process the run started
# and removes its runtime folder, which holds the programs' named objects and
# sockets. KIV_BIN=<folder> runs an existing installation without building.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
if [ -z "${KIV_BIN:-}" ]; then
  bash scripts/build.sh
  BIN="$ROOT/build/bin"
else
  BIN="$(cd "$KIV_BIN" && pwd)"
fi
DEMO_USER=demo
DEMO_PASSWORD=demo1234
DEMO_CERTIFICATE=demo1234
OUT="$ROOT/build/run"
mkdir -p "$OUT"
SHOT="$OUT/screen.png"

# The programs of this run (the launcher and what it starts) keep their
# named objects and sockets in this folder; the variable naming it also marks
# their processes.
RUNTIME="$(mktemp -d /tmp/kivrun-XXXXXX)"

SERVERS_PID=""
XVFB_PID=""
# The processes of this run: programs of the installation whose environment
# names its runtime folder (the launcher starts KIVCOM and S9140, which
# outlive it).
run_pids() {
  local link pid
  for link in $(find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$BIN/*" 2>/dev/null); do
    pid="${link#/proc/}"; pid="${pid%/exe}"
    if tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -qxF "KIV_RUNTIME_DIR=$RUNTIME"; then echo "$pid"; fi
  done
}
program_pid() {   # the pid of the run's process running $BIN/$1
  local pid
  for pid in $(run_pids); do
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$BIN/$1" ]; then echo "$pid"; return 0; fi
  done
  return 1
}
cleanup() {
  trap - EXIT INT TERM
  local pids pid i
  pids="$(run_pids)"
  for pid in $pids; do kill -TERM "$pid" 2>/dev/null || true; done
  for i in $(seq 50); do
    alive=""
    for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ -z "$alive" ] && break
    sleep 0.1
  done
  for pid in $pids; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in $SERVERS_PID $XVFB_PID; do
    kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  done
  rm -rf "$RUNTIME"
  echo "run: stopped; nothing of the run is left"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The windows: the desktop's display, else a private Xvfb screen.
if [ -z "${DISPLAY:-}" ]; then
  DISPLAY_FILE="$RUNTIME/display"
  Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$DISPLAY_FILE" >"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for i in $(seq 100); do [ -s "$DISPLAY_FILE" ] && break; sleep 0.1; done
  if [ ! -s "$DISPLAY_FILE" ]; then echo "run: Xvfb did not start (see $OUT/xvfb.log)" >&2; exit 1; fi
  export DISPLAY=":$(head -n 1 "$DISPLAY_FILE")"
  HEADLESS=1
else
  HEADLESS=""
fi
unset QT_QPA_PLATFORM

# The stand-in servers on the login port: KIV_LOGIN_PORT, else the one
# QZSERVER.INF names; the INF is made to agree, so KIVCOM finds them. They
# print "READY login=<port> <server>=<port> ..." once every server listens.
INF="$BIN/QZSERVER.INF"
INF_PORT="$(sed -n 's/^SERVER_PORT=\([0-9]*\).*/\1/p' "$INF" 2>/dev/null | head -n 1)"
LOGIN_PORT="${KIV_LOGIN_PORT:-${INF_PORT:-29100}}"
if [ -f "$INF" ] && [ "$LOGIN_PORT" != "$INF_PORT" ]; then
  sed -i "s/^SERVER_PORT=.*/SERVER_PORT=$LOGIN_PORT\r/" "$INF"
fi
# The version server offers the TR definitions as the installation's one
# updatable file, so each login runs a whole version check.
UPDATE="$OUT/update"
mkdir -p "$UPDATE" && cp "$ROOT/client/data/S9140_TR.xml" "$UPDATE/"
coproc SERVERS { exec "$BIN/kivservers" --login-port "$LOGIN_PORT" \
  --account "$DEMO_USER:$DEMO_PASSWORD:$DEMO_CERTIFICATE" --version-folder "$UPDATE" 2>&1; }
SERVERS_PID=$SERVERS_PID
ready=""
while IFS= read -r -t 10 line <&"${SERVERS[0]}"; do
  echo "kivservers: $line"
  case "$line" in READY*) ready=1; break ;; esac
done
if [ -z "$ready" ]; then echo "run: the stand-in servers did not start" >&2; exit 1; fi
# Keep draining what the servers print so they never block on a full pipe.
exec 4<&"${SERVERS[0]}"
cat <&4 >"$OUT/kivservers.log" &
exec 4<&-

(cd "$BIN" && KIV_RUNTIME_DIR="$RUNTIME" exec "$BIN/ZUBLogin") >"$OUT/ZUBLogin.log" 2>&1 &
echo "run: ZUBLogin started; demo user: $DEMO_USER / $DEMO_PASSWORD / $DEMO_CERTIFICATE"

if [ "${KIV_AUTO_LOGIN:-1}" != 0 ]; then
  # The login form takes the id, Enter moves to the password, Enter to the
  # certificate password, and Enter there logs in.
  if ! win="$(timeout 30 xdotool search --sync --onlyvisible --name '^CorvidHTS$' | head -n 1)" || [ -z "$win" ]; then
    echo "run: the login form did not show (see $OUT/ZUBLogin.log)" >&2; exit 1
  fi
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  sleep 0.3   # the form gives the id box the keyboard when it is shown
  xdotool type --delay 20 "$DEMO_USER"; xdotool key Return
  xdotool type --delay 20 "$DEMO_PASSWORD"; xdotool key Return
  xdotool type --delay 20 "$DEMO_CERTIFICATE"; xdotool key Return
  echo "run: logging in as $DEMO_USER"
fi

# The chart screen: up to a minute for the login, KIVCOM and S9140.
SCREEN_PID=""
for i in $(seq 600); do
  SCREEN_PID="$(program_pid S9140 || true)"
  [ -n "$SCREEN_PID" ] && break
  sleep 0.1
done
if [ -z "$SCREEN_PID" ]; then
  echo "run: the chart screen did not start (see $OUT/ZUBLogin.log)" >&2
  [ -n "$HEADLESS" ] || exit 1
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$SHOT" 2>/dev/null && echo "run: the screen as it is: $SHOT"
  exit 1
fi
echo "run: KIVCOM pid $(program_pid KIVCOM || echo '?'), S9140 pid $SCREEN_PID"
if [ -n "$HEADLESS" ]; then
  echo "run: the windows are on the Xvfb display $DISPLAY (no desktop here);"
  echo "run: a picture of that screen is saved to $SHOT every 5 seconds"
else
  echo "run: the windows are on your display $DISPLAY (the chart screen is titled 종합차트)"
fi
echo "run: press Ctrl-C to stop everything (closing the chart screen stops it too)"

while kill -0 "$SCREEN_PID" 2>/dev/null; do
  if [ -n "$HEADLESS" ]; then
    xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$SHOT.part" 2>/dev/null && mv -f "$SHOT.part" "$SHOT"
  fi
  for i in $(seq 50); do kill -0 "$SCREEN_PID" 2>/dev/null || break; sleep 0.1; done
done
echo "run: the chart screen closed"

#!/usr/bin/env bash
# Builds (optimised) and runs the whole system from build/bin as a user meets
# it: the stand-in servers on the login port that QZSERVER.INF names, then the
# launcher ZUBLogin. Logging in starts the communication process KIVCOM and
# the chart screen S9140 with the chart library, fed with live ticks.
#
# The stand-in login server accepts one demo user:
#   user id "demo", password "demo1234", certificate password "demo1234".
# The script types them into the login form of the launcher it started
# (KIV_AUTO_LOGIN=0 leaves the form to you). Without a display the windows
# run on a private Xvfb screen: the script says which before the login, and
# saves a picture of it (menus and dialogs included) every 5 seconds.
#
# Ctrl-C (or the chart screen closing) ends the run: the script says
# "run: stopping ..." at once, asks the chart screen to close, as closing its
# window does, so the charts save their setup; then every other process the
# run started ends, and the run's runtime folder, which holds the programs'
# named objects and sockets, is removed.
#
# The programs' traces (what they send to the log viewer) go to traces.log in
# the run's folder: the installation's log viewer kivlogview runs with the
# run, from before the launcher starts until the rest of the run has ended.
# Each of the run's logs that held anything is kept beside the new one as
# <log>.1 (the last picture as screen.png.1), so that a re-run leaves the
# last run's traces readable.
#
# KIV_BIN=<folder> runs an installation already built; the run's logs,
# traces and pictures go to run/ beside that folder (build/run for build/bin).
# KIV_JOBS=<n> limits the build to n parallel jobs (see scripts/build.sh).
# KIV_LOGIN_PORT=<port> puts the login server on that port (0: any free one)
# for this run alone: KIVCOM takes the port from KIV_SERVER_PORT in place of
# SERVER_PORT, and the installation's QZSERVER.INF is never written. The
# stand-in servers take the commands of kivservers (see servers/main.cpp),
# such as "drop 301", written to the file "servers" in the run's runtime
# folder.
set -euo pipefail
# Paths are taken with symbolic links resolved, as the kernel names the
# programs' files (/proc/<pid>/exe), by which the run finds its processes: a
# checkout or an installation reached through a link (a home folder that is
# one) is the same as by its real path.
cd -P "$(dirname "$0")/.."
ROOT="$PWD"
if [ -z "${KIV_BIN:-}" ]; then
  bash scripts/build.sh
  BIN="$ROOT/build/bin"
else
  BIN="$(cd -P "$KIV_BIN" && pwd)"
fi
INF="$BIN/QZSERVER.INF"
inf_value() {   # the value of a key of QZSERVER.INF, without ".exe"
  local v
  v="$(tr -d '\r' <"$INF" 2>/dev/null | awk -v key="$1" 'index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }')"
  echo "${v%.exe}"
}
SCREEN_PROGRAM="$(inf_value MAIN_PROGRAM)"; SCREEN_PROGRAM="${SCREEN_PROGRAM:-S9140}"
COM_PROGRAM="$(inf_value COM_PROGRAM)"; COM_PROGRAM="${COM_PROGRAM:-KIVCOM}"
# The stand-in servers listen on KIV_LOGIN_PORT, else on the port that
# QZSERVER.INF names. Only a run given KIV_LOGIN_PORT tells KIVCOM a port of
# its own; any other takes the installation's.
INF_PORT="$(inf_value SERVER_PORT)"
LOGIN_PORT="${KIV_LOGIN_PORT:-${INF_PORT:-29100}}"
unset KIV_SERVER_PORT
DEMO_USER=demo
DEMO_PASSWORD=demo1234
DEMO_CERTIFICATE=demo1234
OUT="$(dirname "$BIN")/run"
mkdir -p "$OUT"
SHOT="$OUT/screen.png"
TRACES="$OUT/traces.log"
VIEWER=kivlogview
VIEWER_LOG="$OUT/$VIEWER.log"
# The logs of the run, begun afresh by each run, and its last picture. The
# last run's are kept as <file>.1 when they hold anything: a re-run that
# fails at once does not take the traces of the run the user is looking into.
keep_last() { if [ -s "$1" ] && [ ! -L "$1" ]; then mv -f "$1" "$1.1"; fi; }
for log in "$TRACES" "$OUT/kivservers.log" "$OUT/ZUBLogin.log" "$VIEWER_LOG" "$OUT/xvfb.log"; do
  keep_last "$log"
  : >"$log"
done
keep_last "$SHOT"
# The chart screen has this long after the login form has been filled in.
LOGIN_DEADLINE=90
# The version server offers the TR definitions as the installation's one
# updatable file, so each login runs a whole version check.
UPDATE="$OUT/update"
rm -rf "$UPDATE" && mkdir -p "$UPDATE"
for tr in "$BIN/S9140_TR.xml" "$ROOT/client/data/S9140_TR.xml"; do
  if [ -f "$tr" ]; then cp "$tr" "$UPDATE/"; break; fi
done

# How the run is driven. This shell starts the run's servers and display,
# then only waits, and cleans up at the end. The steps that wait on the
# programs (the display, the servers, the login, the chart screen) run in a
# worker, a background copy of this shell that ignores Ctrl-C. A Ctrl-C thus
# reaches this shell while it waits in the wait builtin, never while it
# starts or reaps one of the many short commands the worker runs (pictures,
# process lists, sleeps): bash can lose a Ctrl-C that arrives then, or cut
# its EXIT trap short, and the run would end without its clean-up. The traps
# only note the signal; the clean-up runs from the EXIT trap of a plain exit.
# The processes of this run: programs of the installation whose environment
# names its runtime folder (the launcher starts KIVCOM and S9140, which
# outlive it); $1, when given, is a program of the installation left out.
run_pids() {
  local link pid
  for link in $(find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$BIN/*" 2>/dev/null); do
    pid="${link#/proc/}"; pid="${pid%/exe}"
    if [ -n "${1:-}" ] && [ "$(readlink "$link" 2>/dev/null)" = "$BIN/$1" ]; then continue; fi
    if tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -qxF "KIV_RUNTIME_DIR=$RUNTIME"; then echo "$pid"; fi
  done
}
program_pids() {   # the run's processes running $BIN/$1
  local pid
  for pid in $(run_pids); do
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$BIN/$1" ]; then echo "$pid"; fi
  done
}
program_pid() {   # the first of them
  local pids
  pids="$(program_pids "$1")"
  echo "${pids%%$'\n'*}"
}
alive() { kill -0 "$1" 2>/dev/null; }
# Takes the job of that pid off this shell's list, so that neither the
# shell's end nor a wait concerns it. A job that has ended already (a program
# that failed at once) is off the list, and disown would fail and end the
# script before it could say why.
let_go() { disown "$1" 2>/dev/null || true; }
# The log viewer says so once the programs can find it.
viewer_ready() { grep -q "^$VIEWER: ready" "$VIEWER_LOG" 2>/dev/null; }
# Why the log viewer is not ready: the last thing it said, else how it ended
# (the shell that waits for it notes its status before it ends itself).
viewer_failure() {
  local said status=""
  said="$(grep -v '^[[:space:]]*$' "$VIEWER_LOG" 2>/dev/null | tail -n 1)"
  if [ -n "$said" ]; then
    echo "$said"
    return
  fi
  if alive "$VIEWER_PID"; then
    echo "it is not ready after 10 seconds and says nothing"
    return
  fi
  read -r status 2>/dev/null <"$VIEWER_STATUS"
  if [ -z "$status" ]; then
    echo "it ended without a word"
  elif [ "$status" -gt 128 ]; then
    echo "it was ended by signal $((status - 128)) ($(kill -l "$((status - 128))" 2>/dev/null || echo "?")) without a word"
  else
    echo "it ended with exit status $status without a word"
  fi
}
# The shown login forms of the launcher this run started (LOGIN_PID), never
# another program's window of the same title; --all makes xdotool ask both.
own_login_forms() {
  xdotool search --all --onlyvisible --pid "$LOGIN_PID" --name '^CorvidHTS$' 2>/dev/null
}
# Waits up to $1 tenths of a second for the other arguments' processes to end.
wait_gone() {
  local tenths="$1" pid i
  shift
  for ((i = 0; i < tenths; i++)); do
    for pid in "$@"; do alive "$pid" && break; pid=""; done
    [ -z "${pid:-}" ] && return 0
    sleep 0.1
  done
  return 1
}
# Ends processes: TERM, up to $1 tenths of a second, then KILL.
stop() {
  local tenths="$1" pid
  shift
  [ "$#" -gt 0 ] || return 0
  for pid in "$@"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait_gone "$tenths" "$@" && return 0
  for pid in "$@"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait_gone 20 "$@" || true
}
cleanup() {
  local status=$? n pids round left=""
  trap '' INT TERM   # a second Ctrl-C does not cut the clean-up short
  trap - EXIT
  set +e
  [ -n "$SIGNALLED" ] && status=$SIGNALLED
  echo "run: stopping ..."
  # The worker first, so that it starts and watches nothing more.
  if [ -n "$WORKER" ]; then
    : >"$STOP_FILE"
    wait_gone 100 "$WORKER" || kill -KILL "$WORKER" 2>/dev/null
    wait "$WORKER" 2>/dev/null
  fi
  # The last picture shows the screen as the run left it.
  if [ -n "$HEADLESS" ] && read -r n 2>/dev/null <"$DISPLAY_FILE"; then
    export DISPLAY=":$n"
    snapshot
  fi
  if [ -n "$RUNTIME" ]; then
    # The chart screen first: closing, it saves the charts' setup and tells
    # KIVCOM to quit. Then the rest of the run, the log viewer once the
    # programs whose last traces it writes have ended, the display last. A
    # program may start while the others end (the launcher starting KIVCOM
    # or the chart screen), so the run is looked at again until none of it is
    # left.
    # shellcheck disable=SC2046
    stop 300 $(program_pids "$SCREEN_PROGRAM")
    for ((round = 0; round < 20; round++)); do
      pids="$(run_pids "$VIEWER")"
      [ -n "$pids" ] || break
      # shellcheck disable=SC2086
      stop 50 $pids
    done
    # shellcheck disable=SC2046
    stop 50 $(program_pids "$VIEWER")
    # The shell that waited for it notes its end in the runtime folder.
    [ -n "$VIEWER_PID" ] && wait_gone 20 "$VIEWER_PID"
    left="$(run_pids)"
  fi
  [ -n "$SERVERS_PID" ] && stop 50 "$SERVERS_PID"
  [ -n "$XVFB_PID" ] && stop 50 "$XVFB_PID"
  exec 3>&-
  if [ -n "$left" ]; then
    # Its runtime folder stays with what still uses it.
    echo "run: processes of the run did not end: ${left//$'\n'/ } (runtime folder $RUNTIME)" >&2
    exit 1
  fi
  [ -n "$RUNTIME" ] && rm -rf "$RUNTIME"
  echo "run: stopped; nothing of the run is left"
  exit "$status"
}

# A picture of the screen: the root window, then every top-level window that
# shows (menus, popups and dialogs included) from its own contents, bottom to
# top, so that windows the display keeps off-screen are not black boxes.
snapshot() {
  local base="$RUNTIME/shot.pnm" id info x y
  xwd -root -silent 2>/dev/null | xwdtopnm >"$base" 2>/dev/null || return 0
  # xwininfo names the windows from the top down.
  for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | tac); do
    info="$(xwininfo -id "$id" 2>/dev/null)" || continue
    case "$info" in *"Map State: IsViewable"*) ;; *) continue ;; esac
    x="$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")"
    y="$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")"
    # xwd cuts a window to the screen; the part on the screen starts here.
    [ "${x:-0}" -lt 0 ] && x=0
    [ "${y:-0}" -lt 0 ] && y=0
    xwd -id "$id" -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmpaste - "$x" "$y" "$base" >"$base.next" 2>/dev/null &&
      mv -f "$base.next" "$base"
  done
  pnmtopng <"$base" >"$SHOT.part" 2>/dev/null && mv -f "$SHOT.part" "$SHOT"
}
LAST_SHOT=0
snapshot_now_and_then() {   # every 5 seconds, without a desktop
  [ -n "$HEADLESS" ] || return 0
  if [ "$SECONDS" -ge $((LAST_SHOT + 5)) ] || [ "$LAST_SHOT" = 0 ]; then
    LAST_SHOT=$SECONDS
    snapshot
  fi
}
# A tenth of a second of the worker's waits, which ends the worker once the
# clean-up has begun.
pause() {
  [ ! -e "$STOP_FILE" ] || exit 0
  sleep 0.1
}

# The worker: the run's steps that wait on its programs.
run_system() {
  local i ready win where
  trap '' INT   # Ctrl-C is for the shell that cleans up

  if [ -n "$HEADLESS" ]; then
    for ((i = 0; i < 100; i++)); do [ -s "$DISPLAY_FILE" ] && break; alive "$XVFB_PID" || break; pause; done
    if [ ! -s "$DISPLAY_FILE" ]; then echo "run: Xvfb did not start: $(tail -n 1 "$OUT/xvfb.log")" >&2; exit 1; fi
    read -r i <"$DISPLAY_FILE"
    export DISPLAY=":$i"
    echo "run: no desktop here: the windows are on a private Xvfb display, $DISPLAY"
    echo "run: a picture of it is saved to $SHOT every 5 seconds; to see and use the windows"
    echo "run: live, attach a VNC server to it (e.g. 'x11vnc -display $DISPLAY', Debian package x11vnc)"
  else
    echo "run: the windows are on your display $DISPLAY"
  fi

  # The servers print "READY login=<port> <server>=<port> ..." once every
  # server listens.
  ready=""
  for ((i = 0; i < 100; i++)); do
    ready="$(grep -m 1 '^READY' "$OUT/kivservers.log" 2>/dev/null || true)"
    [ -n "$ready" ] && break
    alive "$SERVERS_PID" || break
    pause
  done
  if [ -z "$ready" ]; then
    where=""
    if grep -q "cannot listen for the login server" "$OUT/kivservers.log" 2>/dev/null; then
      if [ -n "${KIV_LOGIN_PORT:-}" ]; then
        where=" (port $LOGIN_PORT is KIV_LOGIN_PORT's; KIV_LOGIN_PORT=0 runs on any free port)"
      elif [ -n "$INF_PORT" ]; then
        where=" (port $LOGIN_PORT is SERVER_PORT of $INF; KIV_LOGIN_PORT=0 runs on any free port)"
      else
        where=" (port $LOGIN_PORT is the default, as $INF names no SERVER_PORT; KIV_LOGIN_PORT=0 runs on any free port)"
      fi
    fi
    echo "run: the stand-in servers did not start: $(tail -n 1 "$OUT/kivservers.log")$where" >&2
    exit 1
  fi
  echo "kivservers: $ready"
  # A port of the run's own reaches KIVCOM through the launcher's
  # environment; the installation's QZSERVER.INF keeps its own.
  if [ -n "${KIV_LOGIN_PORT:-}" ]; then
    export KIV_SERVER_PORT="$(sed -n 's/^READY login=\([0-9]*\).*/\1/p' <<<"$ready")"
  fi

  # The log viewer is up before the launcher and the programs it starts:
  # KIVCOM looks the viewer up once, when it starts.
  if [ -n "$VIEWER_PID" ]; then
    for ((i = 0; i < 100; i++)); do
      viewer_ready && break
      alive "$VIEWER_PID" || break
      pause
    done
    if viewer_ready; then
      echo "run: the programs' traces go to $TRACES"
    else
      echo "run: the log viewer did not start, the programs' traces are not kept: $(viewer_failure)" >&2
    fi
  else
    echo "run: the installation has no log viewer ($VIEWER): the programs' traces are not kept"
  fi

  # The launcher takes Ctrl-C's default again, as the programs it starts do,
  # once it leads a session of its own: until then it is in this script's
  # process group, where a Ctrl-C would end it.
  (cd "$BIN" && KIV_RUNTIME_DIR="$RUNTIME" exec setsid env --default-signal=INT "$BIN/ZUBLogin") >"$OUT/ZUBLogin.log" 2>&1 &
  LOGIN_PID=$!
  let_go "$LOGIN_PID"
  echo "run: ZUBLogin started; demo user: $DEMO_USER / $DEMO_PASSWORD / $DEMO_CERTIFICATE"

  DEADLINE=""
  if [ "${KIV_AUTO_LOGIN:-1}" != 0 ]; then
    # The login form takes the id, Enter moves to the password, Enter to the
    # certificate password, and Enter there logs in. Only the form of the
    # launcher started here gets them: the display may show another
    # installation's login form. A launcher that ends ends the wait; the
    # wait for the chart screen below says so.
    win=""
    for ((i = 0; i < 300; i++)); do
      win="$(own_login_forms || true)"
      win="${win%%$'\n'*}"
      [ -n "$win" ] && break
      alive "$LOGIN_PID" || break
      snapshot_now_and_then
      pause
    done
    if [ -n "$win" ]; then
      xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
      sleep 0.3   # the form gives the id box the keyboard when it is shown
      xdotool type --delay 20 "$DEMO_USER"; xdotool key Return
      xdotool type --delay 20 "$DEMO_PASSWORD"; xdotool key Return
      xdotool type --delay 20 "$DEMO_CERTIFICATE"; xdotool key Return
      echo "run: logging in as $DEMO_USER; the chart screen has $LOGIN_DEADLINE seconds to start"
      DEADLINE=$((SECONDS + LOGIN_DEADLINE))
    elif alive "$LOGIN_PID"; then
      echo "run: the login form did not show within 30 seconds (see $OUT/ZUBLogin.log)" >&2; exit 1
    fi
  else
    echo "run: the login form waits for you (KIV_AUTO_LOGIN=0)"
  fi

  # The chart screen: it starts once the login, the version check and KIVCOM
  # are through.
  SCREEN_PID=""
  while :; do
    SCREEN_PID="$(program_pid "$SCREEN_PROGRAM")"
    [ -n "$SCREEN_PID" ] && break
    if ! alive "$LOGIN_PID"; then
      SCREEN_PID="$(program_pid "$SCREEN_PROGRAM")"
      [ -n "$SCREEN_PID" ] && break
      echo "run: ZUBLogin ended before the chart screen started (see $OUT/ZUBLogin.log)" >&2; exit 1
    fi
    if [ -n "$DEADLINE" ] && [ "$SECONDS" -ge "$DEADLINE" ]; then
      LAST_SHOT=0; snapshot_now_and_then
      where="see $OUT/ZUBLogin.log"
      [ -n "$HEADLESS" ] && where="the login form is on the picture $SHOT"
      if own_login_forms >/dev/null; then
        echo "run: not logged in after $LOGIN_DEADLINE seconds: the login form is still open ($where)" >&2
      elif [ -z "$(program_pids "$COM_PROGRAM")" ]; then
        echo "run: $COM_PROGRAM is not running $LOGIN_DEADLINE seconds after the login ($where)" >&2
      else
        echo "run: logged in, but $SCREEN_PROGRAM did not start within $LOGIN_DEADLINE seconds ($where)" >&2
      fi
      exit 1
    fi
    snapshot_now_and_then
    pause
  done
  # Up once its window shows.
  while ! xdotool search --onlyvisible --pid "$SCREEN_PID" >/dev/null 2>&1; do
    if ! alive "$SCREEN_PID"; then
      echo "run: $SCREEN_PROGRAM ended before its window showed (see $OUT/ZUBLogin.log)" >&2; exit 1
    fi
    snapshot_now_and_then
    pause
  done
  echo "run: $COM_PROGRAM pid $(program_pid "$COM_PROGRAM"), $SCREEN_PROGRAM pid $SCREEN_PID"
  echo "run: the chart screen is up (titled 종합차트); press Ctrl-C to stop everything"
  echo "run: (closing the chart screen stops it too)"

  while alive "$SCREEN_PID"; do
    snapshot_now_and_then
    pause
  done
  echo "run: the chart screen closed"
}

SIGNALLED=""   # the exit status a Ctrl-C or a TERM asks for
RUNTIME=""
WORKER=""
HEADLESS=""
XVFB_PID=""
SERVERS_PID=""
VIEWER_PID=""
trap cleanup EXIT
trap 'SIGNALLED=130' INT
trap 'SIGNALLED=143' TERM

# The programs of this run (the launcher and what it starts) keep their
# named objects and sockets in this folder; the variable naming it also marks
# their processes.
RUNTIME="$(mktemp -d "${TMPDIR:-/tmp}/kivrun-XXXXXX")"
DISPLAY_FILE="$RUNTIME/display"
# Made by the clean-up: the worker ends at its next step.
STOP_FILE="$RUNTIME/stop"
# How the log viewer ended.
VIEWER_STATUS="$RUNTIME/viewer.status"

# The windows: the desktop's display, else a private Xvfb screen.
if [ -z "${DISPLAY:-}" ]; then
  HEADLESS=1
  setsid Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$DISPLAY_FILE" >"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  let_go "$XVFB_PID"
fi
unset QT_QPA_PLATFORM
# Without a session's runtime folder, the programs' own runtime files go to
# the run's, and leave with it.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$RUNTIME}"

# The log viewer, in the run's runtime folder, where the programs of the run
# find it; it appends to the run's trace file. A shell waits for it, to note
# how it ended should it end before it is ready.
if [ -x "$BIN/$VIEWER" ]; then
  (
    trap '' INT
    cd "$BIN" || exit
    status=0
    KIV_RUNTIME_DIR="$RUNTIME" setsid --wait "$BIN/$VIEWER" --out "$TRACES" || status=$?
    echo "$status" >"$VIEWER_STATUS"
  ) >>"$VIEWER_LOG" 2>&1 &
  VIEWER_PID=$!
  let_go "$VIEWER_PID"
fi

# The stand-in servers, reading their commands from a pipe in the runtime
# folder that this shell holds open.
mkfifo -m 600 "$RUNTIME/servers"
exec 3<>"$RUNTIME/servers"
setsid "$BIN/kivservers" --login-port "$LOGIN_PORT" \
  --account "$DEMO_USER:$DEMO_PASSWORD:$DEMO_CERTIFICATE" --version-folder "$UPDATE" \
  <&3 3<&- >"$OUT/kivservers.log" 2>&1 &
SERVERS_PID=$!
let_go "$SERVERS_PID"

# Every program runs in a session of its own, so a Ctrl-C in the terminal
# reaches this shell (and the worker, which ignores it) alone.
[ -z "$SIGNALLED" ] || exit "$SIGNALLED"
run_system &
WORKER=$!
while [ -z "$SIGNALLED" ] && alive "$WORKER"; do
  sleep 0.1 &
  wait $! || true
done
status=0
[ -n "$SIGNALLED" ] || wait "$WORKER" || status=$?
exit "${SIGNALLED:-$status}"

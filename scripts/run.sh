#!/usr/bin/env bash
# Builds (optimised) and runs the system end to end from build/bin: the
# stand-in servers, the communication process, the launcher and the chart
# screen. Without a display it runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BIN="$PWD/build/bin"
echo "run: installation in $BIN:"
ls -1 "$BIN"
pids=()
cleanup() { for p in "${pids[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if [ -x "$BIN/kivservers" ]; then
  "$BIN/kivservers" --config "$BIN/QZSERVER.INF" & pids+=($!)
  sleep 1
fi
if [ -x "$BIN/ZUBLogin" ]; then
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a "$BIN/ZUBLogin"
  fi
  "$BIN/ZUBLogin"
else
  echo "run: no launcher built yet; nothing more to start"
fi

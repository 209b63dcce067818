#!/usr/bin/env bash
# Runs a build command, shows its output as it comes and keeps it in a log,
# then fails when the output holds a warning: a compiler's or the linker's
# ("<file>:<line>:<col>: warning: ...", "ld: warning: ..."), CMake's
# ("CMake Warning ..."), or a program the build runs complaining that it has
# no runtime folder ("QStandardPaths: ...").
#
#   scripts/no-warnings.sh <log file> <command> [arguments...]
#
# A build prints the warnings of the files it compiles: ccache shows a cached
# file's warnings again, but a file that is up to date is not compiled, so
# only a build from an empty build folder (as CI makes) shows all of them.
set -euo pipefail
log="$1"
shift
mkdir -p "$(dirname "$log")"
"$@" 2>&1 | tee "$log"
# Colours are taken off first, in case the compiler was told to colour its
# messages even into a pipe.
if sed 's/\x1b\[[0-9;]*[mK]//g' "$log" |
  grep -E '(^|: )warning: |^CMake (Deprecation )?Warning|^QStandardPaths: ' >"$log.warnings"; then
  echo "no-warnings: the build printed $(wc -l <"$log.warnings") warning line(s); each must be fixed:" >&2
  cat "$log.warnings" >&2
  exit 1
fi
rm -f "$log.warnings"

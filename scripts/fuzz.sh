#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/, apart from the test build, and
# runs each on its seed corpus (fuzz/corpus/<name>/, read only; what the
# fuzzer adds goes to build-fuzz/corpus/<name>/).
#
#   scripts/fuzz.sh [SECONDS]        each target for SECONDS (default 5)
#   KIV_FUZZ_RUNS=N scripts/fuzz.sh  each target for N inputs instead
#   KIV_FUZZ_TARGETS="tr_record"     only these targets
#
# A crash, a sanitizer report, a leak or a hang fails the script; the input
# that did it is kept in build-fuzz/crashes/<name>/. So does a warning in the
# build (scripts/no-warnings.sh; the logs are build-fuzz/configure.log and
# build-fuzz/build.log). KIV_JOBS sets the build's parallel jobs (all cores by
# default).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-5}
JOBS=${KIV_JOBS:-$(nproc)}
BUILD=build-fuzz
bash scripts/no-warnings.sh "$BUILD/configure.log" \
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKIV_SANITIZE=ON -DKIV_FUZZ=ON -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF
bash scripts/no-warnings.sh "$BUILD/build.log" cmake --build "$BUILD" -j"$JOBS" --target fuzz_targets

export QT_QPA_PLATFORM=offscreen
# Without a session's runtime folder, Qt's goes in the build folder (Qt would
# otherwise complain and make one in the temporary folder).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$PWD/$BUILD/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
# Freed memory is reused sooner and new blocks are not filled: many short
# runs a second instead of a few.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:max_malloc_fill_size=0:quarantine_size_mb=16"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if [ -n "${KIV_FUZZ_RUNS:-}" ]; then
  limit=(-runs="$KIV_FUZZ_RUNS")
else
  limit=(-max_total_time="$SECONDS_EACH")
fi
targets=${KIV_FUZZ_TARGETS:-$(cd fuzz/corpus && ls)}
for name in $targets; do
  work="$BUILD/corpus/$name"
  crashes="$BUILD/crashes/$name"
  mkdir -p "$work" "$crashes"
  echo "fuzz: $name"
  "$BUILD/fuzz/bin/fuzz_$name" "${limit[@]}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$name" > "$BUILD/fuzz_$name.log" 2>&1 \
    || { tail -n 60 "$BUILD/fuzz_$name.log"; echo "fuzz: $name failed; input kept in $crashes/"; exit 1; }
  grep -E "^stat::number_of_executed_units|^Done" "$BUILD/fuzz_$name.log" | sed "s/^/fuzz: $name: /"
done

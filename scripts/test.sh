#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (-O1 -g) in build-test/ and runs every test through CTest. KIV_JOBS sets the
# number of parallel jobs (all cores by default). The build must print no
# warning (scripts/no-warnings.sh; the logs are build-test/configure.log and
# build-test/build.log).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${KIV_JOBS:-$(nproc)}
bash scripts/no-warnings.sh build-test/configure.log \
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKIV_SANITIZE=ON -DKIV_BUILD_BENCH=ON
bash scripts/no-warnings.sh build-test/build.log cmake --build build-test -j"$JOBS"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-test --output-on-failure -j"$JOBS" --timeout 300

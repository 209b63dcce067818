#!/usr/bin/env bash
# Optimised build of every program into build/bin, laid out as an installation.
# KIV_JOBS sets the number of parallel jobs (all cores by default).
set -euo pipefail
# The checkout by its real path: reached through a symbolic link, it still
# builds the same tree.
cd -P "$(dirname "$0")/.."
JOBS=${KIV_JOBS:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKIV_BUILD_TESTS=OFF -DKIV_BUILD_BENCH=OFF
cmake --build build -j"$JOBS"

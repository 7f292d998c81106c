#!/usr/bin/env bash
# Builds with the sanitizers and runs every test; GUI tests run under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
# The fuzz build's compiler must accept the code too (it refuses some things GCC takes).
./scripts/clang-check.sh build/asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export REKTA_UI=headless
cd build/asan
ctest --output-on-failure -j"$(nproc)" -LE gui --timeout 600
if ctest -N -L gui | grep -q 'Total Tests: [1-9]'; then
  # Every GUI test process starts an X server of its own, so they run side by side.
  REKTA_UI=gtk REKTA_OWN_DISPLAY=1 ctest --output-on-failure -L gui -j4 --timeout 600
fi

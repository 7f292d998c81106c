#!/usr/bin/env bash
# Parses the units of a build (default build/asan) that the fuzz build compiles with clang, as it compiles
# them, so that what clang refuses and GCC accepts stops ./test.sh and not first scripts/fuzz.sh. Only
# the units whose object the build made anew since the last clean check are parsed again (a stamp in
# the build folder), so a run after a small change costs seconds. Without clang++ it does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null; then
  echo "clang-check: no clang++, skipped" >&2
  exit 0
fi
exec python3 scripts/clang_check.py "${1:-build/asan}"

#!/usr/bin/env bash
# Fuzzes one target of tests/fuzz/ (or every target in turn) for SECONDS each (default 60), built with
# clang and libFuzzer under the address and undefined-behaviour sanitizers. The checked-in corpus is the
# seed and stays as it is; what the fuzzer finds goes to a work folder outside the tree:
#   $REKTA_FUZZ_WORK (default ~/.cache/rekta-fuzz)/<target>/corpus and .../crashes.
# Usage: scripts/fuzz.sh TARGET|all [SECONDS]   (REKTA_FUZZ_JOBS=N runs N processes per target,
# REKTA_FUZZ_LANES=N fuzzes N targets at a time; each target's output also goes to <target>/fuzz.log)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

target=${1:-}
seconds=${2:-60}
if [ -z "$target" ]; then
  echo "usage: scripts/fuzz.sh TARGET|all [SECONDS]; targets:" >&2
  ls tests/fuzz/*_fuzz.cpp | sed 's|.*/||; s|_fuzz.cpp$||' >&2
  exit 2
fi

./scripts/deps.sh --fuzz
build=$root/build/fuzz
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DREKTA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null

if [ "$target" = all ]; then
  targets=$(ls tests/fuzz/*_fuzz.cpp | sed 's|.*/||; s|_fuzz.cpp$||')
else
  [ -f "tests/fuzz/${target}_fuzz.cpp" ] || { echo "fuzz.sh: no target $target" >&2; exit 2; }
  targets=$target
fi

work=${REKTA_FUZZ_WORK:-$HOME/.cache/rekta-fuzz}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export REKTA_UI=headless
cmake --build "$build" -j"${REKTA_FUZZ_BUILD_JOBS:-3}" --target $(for t in $targets; do echo "fuzz_$t"; done)

fuzz_one() {
  local t=$1 rc=0
  mkdir -p "$work/$t/corpus" "$work/$t/crashes"
  local seed=$root/tests/fuzz/corpus/$t
  local extra=()
  [ -f "$root/tests/fuzz/$t.dict" ] && extra+=(-dict="$root/tests/fuzz/$t.dict")
  local jobs=${REKTA_FUZZ_JOBS:-1}
  [ "$jobs" -gt 1 ] && extra+=(-jobs="$jobs" -workers="$jobs")
  echo "fuzz.sh: $t for ${seconds}s; new inputs in $work/$t" >&2
  (cd "$work/$t" && "$build/tests/fuzz/fuzz_$t" "$work/$t/corpus" "$seed" "${extra[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -max_len=262144 \
    -artifact_prefix="$work/$t/crashes/" -print_final_stats=1) 2>&1 | tee "$work/$t/fuzz.log" >&2 || rc=$?
  echo "fuzz.sh: $t $(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/$t/fuzz.log" | tail -1)" \
    "$(grep -Eo '(DONE|pulse|NEW|REDUCE) +cov: [0-9]+ ft: [0-9]+' "$work/$t/fuzz.log" | tail -1)" \
    "exit $rc" >&2
  return "$rc"
}

lanes=${REKTA_FUZZ_LANES:-1}
status=0
running=0
for t in $targets; do
  fuzz_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$lanes" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status

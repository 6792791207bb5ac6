#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them within a total time of fuzzing (seconds,
# default 180), shared evenly, each target at least 10 s; targets run side by side on the cores.
# A target's seed corpus is fuzz/<folder>/corpus/<target>/ when present.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${1:-180}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DEKYC_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/fuzz -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
targets=$(find build/fuzz -type f -executable -name 'fuzz_*' | sort)
count=$(echo "$targets" | grep -c .)
seconds=$(( total / (count > 0 ? count : 1) ))
if [ "$seconds" -lt 10 ]; then seconds=10; fi
# Each target gets its whole share; up to one target per core runs at a time.
run_one() {
  local target=$1 name work seeds
  name=$(basename "$target")
  work=build/fuzz/corpus/$name
  mkdir -p "$work"
  seeds=$(find fuzz -type d -path "*/corpus/$name" | head -1)
  if ! "$target" -max_total_time="$seconds" -print_final_stats=0 -max_len=1048576 "$work" ${seeds:+"$seeds"} \
       > "build/fuzz/$name.log" 2>&1; then
    tail -50 "build/fuzz/$name.log"
    echo "fuzz: $name FAILED"
    return 1
  fi
  echo "fuzz: $name passed after ${seconds}s ($(grep -c '' "build/fuzz/$name.log") log lines)"
}
status=0
slots=$(nproc)
running=0
for target in $targets; do
  if [ "$running" -ge "$slots" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_one "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status

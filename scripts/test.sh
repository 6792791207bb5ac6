#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs the fuzz targets for a bounded time, then every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
# Line tables only (-g1): the sanitizers' reports keep their file and line, and the build takes
# about a third less time than with full debug information.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DEKYC_SANITIZE=ON -DEKYC_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DCMAKE_C_FLAGS_DEBUG="-g1" >/dev/null
cmake --build build/test -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1

# The fuzz targets first, so the test summary is the run's last word. FUZZ_TOTAL_SECONDS is
# the time all targets share.
if [ -f fuzz/CMakeLists.txt ]; then
  bash scripts/fuzz.sh "${FUZZ_TOTAL_SECONDS:-180}"
fi

ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 300

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: first the normal build,
# then the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the decode tests built with ThreadSanitizer, then each fuzz target
# (clang) for a short run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# An include that reaches a layer at or above its own fails before any build.
python3 scripts/check-layers.py

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The tests against real servers start X servers and VNC servers of their own;
# a few at a time keeps them from starving each other.
servers=$(( jobs < 4 ? jobs : 4 ))

run_suite() {
  local dir=$1 timeout=$2
  ctest --test-dir "$dir" --output-on-failure -LE integration -j "$jobs" --timeout "$timeout"
  ctest --test-dir "$dir" --output-on-failure -L integration -j "$servers" --timeout "$timeout"
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
run_suite build 600

# The sanitizer build inflates with zlib, so that both inflate libraries are tested.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFARSIGHT_SANITIZE=ON -DFARSIGHT_BENCH=OFF -DFARSIGHT_INFLATE=zlib
cmake --build build-sanitize -j "$jobs"
run_suite build-sanitize 900

# The decoders' worker tasks under ThreadSanitizer: only the decode tests and
# what they link, and of them the ones that decode updates through the
# workers beside the reader (the others run no second thread).
cmake -S . -B build-thread -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARSIGHT_THREAD_SANITIZE=ON -DFARSIGHT_BENCH=OFF
cmake --build build-thread -j "$jobs" --target test_decode
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-thread --output-on-failure -L decode -R Parallel -j "$jobs" --timeout 900

# Every fuzz target for a short fixed run; scripts/fuzz.sh --minutes N runs a campaign.
scripts/fuzz.sh

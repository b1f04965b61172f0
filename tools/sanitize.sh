#!/bin/sh
# Builds the game and its tests once more with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan, and runs the whole test suite
# there. Any report, a leak included, ends the process that made it with a
# failure, so a clean run means zero reports.
set -eu
cd "$(dirname "$0")/.."
tools/deps.sh test

# -O1 keeps the instrumented tests quick without hiding frames from the
# reports; assertions stay on. Benchmarks and fuzzers add nothing here.
cmake -S . -B build-asan -DZORVIK_SANITIZE=ON -DZORVIK_BENCH=OFF -DZORVIK_FUZZ=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g"
cmake --build build-asan -j"$(nproc)"

ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS UBSAN_OPTIONS

QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UBSan in build-asan (clang when installed) and runs every
# suite there: the engine, game, maths and start-the-game tests, with the sanitized sample-data builder making
# their data. Leaks in the system's own libraries are suppressed (scripts/tests.d/lsan-suppressions.txt).
# Exits non-zero when the build or any test fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$top/build-asan"

if command -v clang++ >/dev/null 2>&1; then
  export CC=clang CXX=clang++
else
  export CC=gcc CXX=g++
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVIE_SANITIZE=ON -DSOLVIE_BENCH=OFF >/dev/null
cmake --build "$build" -j6

export SDL_AUDIODRIVER=dummy
# The heap's out-of-memory check is tested with a request no allocator can meet: it must get NULL back.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:allocator_may_return_null=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/scripts/tests.d/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

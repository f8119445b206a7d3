#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for 60 seconds (FUZZ_SECONDS to change),
# starting from corpora written by the fixture writers. Prints each target's run count; exits non-zero when a
# target finds a fault. Crash inputs are kept in build-fuzz/crashes.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$top/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVIE_FUZZ=ON \
  -DSOLVIE_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j6

targets=()
for source in "$top"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done

corpus="$build/corpus"
mkdir -p "$corpus" "$build/crashes" "$build/logs"
"$build/bin/MakeFuzzSeeds" "$corpus"

export SDL_AUDIODRIVER=dummy
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$corpus/$target"
  # Whole replay files and "Game.dat" with ten profiles are larger than the other inputs.
  case "$target" in
    Replay_fuzz|GameDat_fuzz) max_len=44000 ;;
    *) max_len=16384 ;;
  esac
  "$build/bin/$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$target-" "$corpus/$target" >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  if wait "${pids[$i]}"; then status=ok; else status=FAILED; failed=1; fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || echo '?')"
  echo "$target: $runs runs, $status (log: build-fuzz/logs/$target.log)"
done
exit $failed

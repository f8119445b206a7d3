#!/usr/bin/env bash
# Builds the engine and game tests with AddressSanitizer and UBSan in build-asan and runs the data-file suites
# (pictures, textures and materials among them), the record pool, the sound library and module, input, the models,
# animations and animation scripts, collision and the particle systems, and the game-data, profile and replay
# suites under them. Exits non-zero when the build or any test fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$top/build-asan"

if command -v clang++ >/dev/null 2>&1; then
  export CC=clang CXX=clang++
else
  export CC=gcc CXX=g++
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVIE_SANITIZE=ON -DSOLVIE_BENCH=OFF >/dev/null
cmake --build "$build" --target engine_tests game_tests sample_data -j6

export SDL_AUDIODRIVER=dummy SOLVIE_MESSAGEBOX=stderr
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}"
# Under a display, SDL's message-bus library keeps a block for the life of the process.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$top/scripts/tests.d/lsan-suppressions.txt}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
filter='FileSys*:File*:BytePair*:TyndoIni*:Translation*:SystemLanguage*:PtrListDL*:Image*:Texture*:Material*:FSound*:SoundTest*:Input*:Model*:MdlWriter*:SampleModels*:Animation*:QuatBlend*:VNAnimScript*:SkaterAnimation*:Collision*:Particle*'
"$build/bin/engine_tests" --gtest_filter="$filter" --gtest_brief=1
"$build/bin/game_tests" --gtest_filter='GameData*:PlayerData*:Replay*' --gtest_brief=1

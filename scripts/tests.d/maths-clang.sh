#!/usr/bin/env bash
# Builds the maths hash test with clang at -O0 and at -O2 in its own build folder and runs both: each must give
# the pinned hash (the gcc builds check the same in ctest), so the maths gives the same bits with either compiler.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "maths-clang: clang++ is not installed, skipped"
  exit 0
fi
out="$top/build-maths-clang"
mkdir -p "$out"
src="$top/SolvieCommon/Source"
sources=("$src/StdMath.cpp" "$src/Vector.cpp" "$src/Matrix.cpp" "$src/QuatRotation.cpp" "$src/Str.cpp"
         "$top/tests/Determinism/MathsHash_test.cpp")
flags=(-std=c++17 -Wall -Wextra -ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse -I"$src")
status=0
hashes=()
for level in O0 O2; do
  binary="$out/maths_hash_$level"
  clang++ "${flags[@]}" "-$level" "${sources[@]}" -o "$binary" -lgtest -lgtest_main -pthread
  if ! output="$("$binary" 2>&1)"; then
    echo "$output"
    echo "maths-clang: -$level does not give the pinned hash"
    status=1
  fi
  hashes+=("$(printf '%s\n' "$output" | grep -o 'maths hash of 100,000 steps: 0x[0-9a-f]*' || true)")
  echo "maths-clang -$level: ${hashes[-1]}"
done
if [ "${hashes[0]}" != "${hashes[1]}" ]; then
  echo "maths-clang: -O0 and -O2 differ"
  status=1
fi
exit $status

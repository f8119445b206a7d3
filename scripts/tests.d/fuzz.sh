#!/usr/bin/env bash
# Builds every fuzz target (clang, build-fuzz) and gives each a short run from the fixture writers' seeds, so
# that a target that no longer builds, or a fault one finds at once, fails the suite. scripts/fuzz.sh runs
# them long (FUZZ_SECONDS, 60 by default).
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is not installed, skipped"
  exit 0
fi
FUZZ_SECONDS="${FUZZ_SECONDS:-8}" "$top/scripts/fuzz.sh"

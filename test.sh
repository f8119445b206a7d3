#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under Xvfb when there is no display).
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
"$top/scripts/build.sh"
jobs="$(nproc)"
run() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  else
    "$@"
  fi
}
status=0
run ctest --test-dir "$top/build" --output-on-failure -j"$jobs" || status=1
# Further suites with builds of their own (sanitizers, optimisation levels, fuzzers' smoke runs).
for extra in "$top"/scripts/tests.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra")"
  run bash "$extra" || status=1
done
exit $status

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under Xvfb when there is no display). Prints how long
# each part took.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
start=$SECONDS
"$top/scripts/build.sh"
times=("build: $((SECONDS - start)) s")
jobs="$(nproc)"
run() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  else
    "$@"
  fi
}
status=0
# Suites with builds of their own (sanitizers, other compilers and optimisation levels) first, so that the
# main suite's summary closes the output.
for extra in "$top"/scripts/tests.d/*.sh; do
  [ -e "$extra" ] || continue
  echo "== $(basename "$extra")"
  start=$SECONDS
  run bash "$extra" || { echo "FAILED: $(basename "$extra")"; status=1; }
  times+=("$(basename "$extra"): $((SECONDS - start)) s")
done
start=$SECONDS
run ctest --test-dir "$top/build" --output-on-failure -j"$jobs" || status=1
times+=("main suite: $((SECONDS - start)) s")
printf '%s\n' "== times" "${times[@]}"
exit $status

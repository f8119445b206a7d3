#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as the root .clang-format says, with clang-format-14 (the
# version of the clang the other builds use; scripts/setup.sh installs it). Format what you change with
# `clang-format-14 -i <files>`.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
formatter=clang-format-14
if ! command -v "$formatter" >/dev/null 2>&1; then
  echo "format: $formatter is not installed (scripts/packages.txt)"
  exit 1
fi
cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 "$formatter" --dry-run --Werror
else
  find Platform SolvieCommon Source tools tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 "$formatter" --dry-run --Werror
fi
echo "format: every C++ file is formatted"

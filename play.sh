#!/usr/bin/env bash
# Installs what is missing, builds, writes the sample data and starts the game in a 640 x 480 window.
# Extra arguments go to the game's command line. The game plays the data in build/data.
set -euo pipefail
top="$(cd "$(dirname "$0")" && pwd)"
"$top/scripts/build.sh"
cd "$top/build/data"
exec "$top/build/bin/Frostella" -windowed "$@"

#!/usr/bin/env bash
# Builds what is missing and starts the game on the practice table (arguments go to the client:
# --table four-ball, --lang ko, ...). On a machine without a display it says so in one line
# and plays a practice game of each discipline headless instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

"$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target billiards billiards-sim >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: playing a practice game of each discipline headless instead."
  for table in three-cushion four-ball eight-ball; do
    "$build/bin/billiards-sim" --practice --table "$table" --shots 10 --seed 1
  done
  exit 0
fi
exec "$build/bin/billiards" "$@"

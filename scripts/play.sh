#!/usr/bin/env bash
# Builds what is missing and starts the game on the practice table (arguments go to the client:
# --table four-ball, --lang ko, ...). On a machine without a display it says so in one line
# and runs billiards-bot --demo instead: a local server and two headless players who play an
# online match of each discipline.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

"$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target billiards billiards-bot billiards-server >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here: two headless players play an online match of each discipline on a local server instead."
  exec "$build/bin/billiards-bot" --demo
fi
exec "$build/bin/billiards" "$@"

#!/usr/bin/env bash
# The test command: installs what is missing, checks the formatting and the layering of the
# includes (seconds, so either fails before the long build), configures, builds and runs the whole suite,
# then builds again with AddressSanitizer + UndefinedBehaviorSanitizer and runs the unit
# tests once more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
echo "== format"
scripts/check-format.sh
echo "== layering"
python3 scripts/check-layering.py
jobs=$(nproc)
export SDL_AUDIODRIVER=dummy

for hook in scripts/test.d/*.sh; do
  # Services the suite needs (a throw-away database cluster, …) start here and stop on exit.
  [ -e "$hook" ] && source "$hook"
done

echo "== build (release with debug info)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
echo "== test"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 600

echo "== build (address + undefined-behaviour sanitizers)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DBILLIARDS_SANITIZE=ON -DBILLIARDS_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
echo "== unit tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -L unit --output-on-failure -j"$jobs" --timeout 900
echo "== all tests passed"

#!/usr/bin/env bash
# Runs every fuzz target built in <bin-dir> for <seconds> each, starting from its seeds (and
# from what earlier runs found, kept in <bin-dir>/corpus/<name>). A crash, a leak or a failed
# check stops with the input saved in <bin-dir>/artifacts/ and a non-zero exit.
set -euo pipefail
bin=$1
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
targets=("$bin"/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $bin" >&2
  exit 1
fi
mkdir -p "$bin/artifacts"
for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  corpus="$bin/corpus/$name"
  mkdir -p "$corpus"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$bin/artifacts/$name-")
  [ -f "$here/$name/dictionary" ] && args+=(-dict="$here/$name/dictionary")
  echo "== fuzz $name for ${seconds}s"
  log="$bin/$name.log"
  set +e
  "$target" "${args[@]}" "$corpus" "$here/$name/seeds" >"$log" 2>&1
  status=$?
  set -e
  # The progress lines are noise; the start, the final statistics and any report are not.
  grep -v -E '^#[0-9]+[[:space:]]|# Uses: [0-9]+$|recommended dictionary' "$log" | tail -n 40
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $name failed (exit $status); inputs in $bin/artifacts/, full log $log" >&2
    exit "$status"
  fi
done

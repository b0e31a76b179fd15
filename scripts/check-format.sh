#!/usr/bin/env bash
# Checks that every tracked C++ file (*.h, *.cpp) under engine, game, server, apps, tests and
# bench is formatted as .clang-format says; prints the files that are not and fails. With
# --fix it formats them in place instead. clang-format-14 exactly (scripts/packages.txt pins
# it): another version formats the same style differently.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
formatter=clang-format-14
folders=(engine game server apps tests bench)
if ! command -v "$formatter" >/dev/null; then
  echo "check-format: $formatter is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# Tracked files only, so build folders and scratch files never count; outside a git checkout,
# every such file below the folders, build folders left out.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- "${folders[@]}" | grep -z -E '\.(h|cpp)$')
else
  mapfile -d '' files < <(find "${folders[@]}" -path '*/build*' -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ files found under ${folders[*]}" >&2
  exit 1
fi

if [ "${1:-}" = "--fix" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 64 -P "$(nproc)" "$formatter" -i --style=file
  echo "check-format: formatted ${#files[@]} files"
  exit 0
fi

# --dry-run --Werror prints each misformatted place and exits non-zero for that file.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
status=0
# One process at a time: their reports go to one file and must not interleave.
printf '%s\0' "${files[@]}" | xargs -0 "$formatter" --dry-run --Werror --style=file 2>"$report" || status=$?
if [ $status -ne 0 ]; then
  grep -o -E '^[^:]+\.(h|cpp):' "$report" | sed 's/:$//' | sort -u | sed 's/^/  not formatted: /' >&2
  places=$(grep -c -E 'error: code should be clang-formatted' "$report" || true)
  echo "check-format: $places places in the files above differ from .clang-format;" \
    "scripts/check-format.sh --fix formats them" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"

#!/usr/bin/env bash
# Measures what hostile SRFs cost the inspector: the file the fuzzer found
# (../shared/fuzz-findings/slow-inspect.srf, refused at its line 13) and
# the same file with its last line mended, so that it is read through and
# its grid laid.  Goal for the refused file: under 0.1 s and 32 MB; the
# mended one costs what its samples are worth (a grid of at most 2^20
# samples for a file of fourteen).
# Usage: bash bench/inspect_hostile.sh; the release build must exist.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$PWD/build/release/exp-slipv
found=$PWD/../shared/fuzz-findings/slow-inspect.srf
[[ -x $program ]] || { echo "inspect_hostile: build the release preset first" >&2; exit 1; }
[[ -r $found ]] || { echo "inspect_hostile: $found is not here" >&2; exit 1; }
command -v /usr/bin/time > /dev/null || { echo "inspect_hostile: /usr/bin/time is missing (Debian: time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
head -n 12 "$found" > mended.srf
echo "0 250 250 0 5 0" >> mended.srf
for file in "$found" mended.srf; do
  /usr/bin/time -f "%e s, %M KiB peak" -o t "$program" inspect "$file" > /dev/null 2>&1 || true
  echo "$(basename "$file"): $(grep -v "exited with" t)"
done

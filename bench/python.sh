#!/usr/bin/env bash
# Measures the Python module.
#   the 40,000-subfault rupture (Hann 2 s at dt 0.01 s) through the module,
#     no files: the model read, its subfaults, moment rate, spectra and
#     report, against the command doing the same work (and writing its SRF,
#     moment-rate and subfault files); goal <= 1; medians of paired runs
#   the corpus (../shared/fsp-corpus) converted by examples/convert_corpus.py
#     on a local Dask cluster of two workers, against the same conversion
#     one model after another in one process; goal <= 0.7
# Usage: bash bench/python.sh [pairs]   (default 3); the release build, with
# its module, must exist.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
pairs=${1:-3}
program=$root/build/release/exp-slipv
python=/usr/bin/python3
[[ -x $program && -d $root/build/release/python/expslipv ]] || { echo "python: build the release preset (with pybind11-dev) first" >&2; exit 1; }
export PYTHONPATH=$root/build/release/python
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

seconds() { local start end; start=$(date +%s.%N); "$@" > /dev/null 2>&1; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "== 40,000 subfaults through the module, no files, against the command"
python3 "$root/bench/fault_model.py" 200 200 issue.csv
# The calls' own time, in a session that has imported the module (as a
# notebook has), and the whole process's, interpreter and imports included.
cat > module_run.py <<'PY'
import sys, time
import expslipv
start = time.monotonic()
model = expslipv.read_model(sys.argv[1], shape="hann", duration=2, dt=0.01)
rupture = expslipv.rupture(model)
model.subfaults, rupture.rate, rupture.closed, rupture.report
print(time.monotonic() - start)
PY
commands=(); calls=(); processes=()
for ((i = 0; i < pairs; ++i)); do
  commands+=("$(seconds "$program" rupture --shape=hann --duration=2 --dt=0.01 issue.csv)")
  start=$(date +%s.%N)
  calls+=("$("$python" module_run.py issue.csv)")
  processes+=("$(echo "$(date +%s.%N) - $start" | bc -l)")
done
command_time=$(printf '%s\n' "${commands[@]}" | median)
call_time=$(printf '%s\n' "${calls[@]}" | median)
process_time=$(printf '%s\n' "${processes[@]}" | median)
printf 'command %.3f s; the module'"'"'s calls %.3f s: ratio %.2f (goal <= 1); its whole process %.3f s (interpreter, numpy and pandas)\n' \
  "$command_time" "$call_time" "$(echo "$call_time / $command_time" | bc -l)" "$process_time"

corpus=$root/../shared/fsp-corpus
if [[ -d $corpus ]]; then
  echo "== the corpus on a local Dask cluster of two workers, against one process"
  ones=(); clusters=()
  for ((i = 0; i < pairs; ++i)); do
    ones+=("$(seconds "$python" "$root/examples/convert_corpus.py" "$corpus" one --one-by-one)"); rm -rf one
    clusters+=("$(seconds "$python" "$root/examples/convert_corpus.py" "$corpus" cluster)"); rm -rf cluster
  done
  one=$(printf '%s\n' "${ones[@]}" | median)
  cluster=$(printf '%s\n' "${clusters[@]}" | median)
  printf 'one process %.2f s; Dask %.2f s: ratio %.2f (goal <= 0.7)\n' "$one" "$cluster" "$(echo "$cluster / $one" | bc -l)"
else
  echo "== the corpus: skipped, $corpus is absent"
fi

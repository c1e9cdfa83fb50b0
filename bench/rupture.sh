#!/usr/bin/env bash
# Measures the rupture mode.
#   the issue's case: 40,000 subfaults of Hann pulses of 2 s at dt 0.01 s
#     (about 110 MB of SRF for SW4); wall time, median of paired runs, over
#     cp of its SRF and over cat of it into a file (the bytes' own cost)
#     goal <= 4 (moonshot 2); the same on one thread, for the speed-up; the
#     fsync's share, measured apart (its calls' time under strace)
#   the same case against a numpy peer (bench/numpy_rupture.py) that writes
#     the same SRF and moment rate as a Python user would: goal >= 30 times
#     faster
#   the same case written as SW4's binary SRF: each file's own time (the run
#     writing both less the run writing the other) and bytes, against the
#     text's; goals <= 0.5 and <= 40 %; the peak memory of the program and
#     its helper for both binary files at dt 0.005 s, against the text's
#   growth: 10^4, 10^5 and 10^6 subfaults on one fault (finer and finer
#     grids, so the moment rate and its bins stay the same), Brune pulses of
#     tau 0.3 s at dt 0.025 s (142 samples each): time per SRF sample and
#     peak memory per subfault, each to be constant within noise
#   100,000 subfaults: the CMTSOLUTION list's time against the SRF for
#     SW4's (goal <= 1), its peak memory, and the function files that
#     --stf-reuse leaves for one pulse shape (goal: a handful)
#   instructions per sample, under callgrind, on 2,000 of the first case's
#     subfaults, on one thread
# Usage: bash bench/rupture.sh [pairs] [largest]   (defaults 3 and 1000000);
# the release build must exist.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
pairs=${1:-3}
largest=${2:-1000000}
program=$PWD/build/release/exp-slipv
[[ -x $program ]] || { echo "rupture: build the release preset first" >&2; exit 1; }
for tool in valgrind /usr/bin/time python3 bc strace; do
  command -v "$tool" > /dev/null || { echo "rupture: $tool is missing (Debian: valgrind, time, python3, bc, strace)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

model() {  # rows along strike, rows down dip, file: one fault of 100 x 50 km
  python3 "$root/bench/fault_model.py" "$1" "$2" "$3"
}
seconds() { local start end; start=$(date +%s.%N); "$@" > /dev/null; end=$(date +%s.%N); echo "$end - $start" | bc -l; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
copy_by_cat() { cat "$1" > "$2"; }
fsync_seconds() {  # the time the run's fsync calls take, summed over its threads
  strace -f -T -e trace=fsync -o trace.txt "$@" > /dev/null
  grep -o '<[0-9.]*>' trace.txt | tr -d '<>' | awk '{ s += $1 } END { printf "%.3f", s }'
}

echo "== 40,000 subfaults, Hann 2 s at dt 0.01 s, SRF for SW4"
model 200 200 issue.csv
args=(rupture --shape=hann --duration=2 --dt=0.01 --export=srf-sw4)
"$program" "${args[@]}" issue.csv > /dev/null
bytes=$(stat -c %s Exp_Rupture_sw4.srf)
runs=(); cps=(); cats=()
for ((i = 0; i < pairs; ++i)); do
  runs+=("$(seconds "$program" "${args[@]}" issue.csv)")
  cps+=("$(seconds cp Exp_Rupture_sw4.srf copy.srf)"); rm -f copy.srf
  cats+=("$(seconds copy_by_cat Exp_Rupture_sw4.srf copy.srf)"); rm -f copy.srf
done
run=$(printf '%s\n' "${runs[@]}" | median)
cp_time=$(printf '%s\n' "${cps[@]}" | median)
cat_time=$(printf '%s\n' "${cats[@]}" | median)
one=$(seconds "$program" "${args[@]}" --threads=1 issue.csv)
fsync=$(fsync_seconds "$program" "${args[@]}" issue.csv)
printf 'SRF %d bytes; program %.3f s; cp %.3f s: ratio %.1f (goal <= 4); cat > file %.3f s: ratio %.1f\n' \
  "$bytes" "$run" "$cp_time" "$(echo "$run / $cp_time" | bc -l)" "$cat_time" "$(echo "$run / $cat_time" | bc -l)"
printf 'one thread %.3f s: speed-up on both cores %.2f\n' "$one" "$(echo "$one / $run" | bc -l)"
printf 'its fsync calls, on their own thread for the SRF: %s s in all (under strace)\n' "$fsync"

echo "== 40,000 subfaults: the program against its numpy peer (bench/numpy_rupture.py)"
# The same table, pulse and step; the peer writes the SRF and the moment
# rate as a Python user would, with numpy.  Goal: the program at least 30
# times faster.
peer_python=/usr/bin/python3
if "$peer_python" -c 'import numpy' 2> /dev/null; then
  peers=()
  for ((i = 0; i < pairs; ++i)); do
    peers+=("$(seconds "$peer_python" "$root/bench/numpy_rupture.py" issue.csv 2 0.01)")
  done
  peer=$(printf '%s\n' "${peers[@]}" | median)
  printf 'numpy peer %.3f s, program %.3f s: the program %.1f times faster (goal >= 30)\n' "$peer" "$run" \
    "$(echo "$peer / $run" | bc -l)"
  rm -f Peer.srf Peer_MomentRate.csv
else
  echo "numpy is missing (Debian: python3-numpy): the peer is not run"
fi

echo "== 40,000 subfaults: SW4's binary SRF (srf-hdf5) against its text (srf-sw4)"
# Each file's own cost, apart from the run's shared work (the moment rate,
# its spectrum, the subfaults' table): the run writing both less the run
# writing the other one.  Goals: srf-hdf5 in at most half the time and 40 %
# of the bytes of srf-sw4.
args=(rupture --shape=hann --duration=2 --dt=0.01)
boths=(); texts=(); binaries=()
for ((i = 0; i < pairs; ++i)); do
  boths+=("$(seconds "$program" "${args[@]}" --export=srf-sw4,srf-hdf5 issue.csv)")
  texts+=("$(seconds "$program" "${args[@]}" --export=srf-sw4 issue.csv)")
  binaries+=("$(seconds "$program" "${args[@]}" --export=srf-hdf5 issue.csv)")
done
both=$(printf '%s\n' "${boths[@]}" | median)
text=$(printf '%s\n' "${texts[@]}" | median)
binary=$(printf '%s\n' "${binaries[@]}" | median)
"$program" "${args[@]}" --export=srf-sw4,srf-hdf5 issue.csv > /dev/null
text_bytes=$(stat -c %s Exp_Rupture_sw4.srf); binary_bytes=$(stat -c %s Exp_Rupture_sw4.h5)
printf 'runs: srf-sw4 %.3f s, srf-hdf5 %.3f s, both %.3f s; each file: srf-sw4 %.3f s, srf-hdf5 %.3f s: ratio %.2f (goal <= 0.5); bytes %d against %d: %.0f %% (goal <= 40 %%)\n' \
  "$text" "$binary" "$both" "$(echo "$both - $binary" | bc -l)" "$(echo "$both - $text" | bc -l)" \
  "$(echo "($both - $text) / ($both - $binary)" | bc -l)" "$binary_bytes" "$text_bytes" "$(echo "100 * $binary_bytes / $text_bytes" | bc -l)"
rm -f Exp_Rupture_sw4.srf Exp_Rupture_sw4.h5
# Memory: the binary files are made and handed to their helper in pieces of
# about a megabyte, so neither process grows with a point's samples.  At
# dt 0.005 s (401 samples a point) each stays near the text's peak.
peaks() {  # the program's and its helper's peak resident memory, KiB
  "$@" > /dev/null & local pid=$! program_peak=0 helper_peak=0 kib
  while kill -0 "$pid" 2> /dev/null; do
    kib=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status" 2> /dev/null || true)
    [[ -n $kib && $kib -gt $program_peak ]] && program_peak=$kib
    for helper in $(pgrep -P "$pid" -f exp-slipv-binary || true); do
      kib=$(awk '/VmHWM/ { print $2 }' "/proc/$helper/status" 2> /dev/null || true)
      [[ -n $kib && $kib -gt $helper_peak ]] && helper_peak=$kib
    done
    sleep 0.02
  done
  wait "$pid"
  echo "$program_peak $helper_peak"
}
fine=(rupture --shape=hann --duration=2 --dt=0.005)
read -r text_peak _ <<< "$(peaks "$program" "${fine[@]}" --export=srf-sw4 issue.csv)"
read -r hdf5_peak hdf5_helper <<< "$(peaks "$program" "${fine[@]}" --export=srf-hdf5 issue.csv)"
read -r nrf_peak nrf_helper <<< "$(peaks "$program" "${fine[@]}" --export=nrf --projection=EPSG:32611 issue.csv)"
printf 'peak memory at dt 0.005 s (KiB): srf-sw4 %d; srf-hdf5 %d, its helper %d; nrf %d, its helper %d\n' \
  "$text_peak" "$hdf5_peak" "$hdf5_helper" "$nrf_peak" "$nrf_helper"
rm -f Exp_Rupture_sw4.srf Exp_Rupture_sw4.h5 Exp_Rupture.nrf

echo "== growth: one fault of 100 x 50 km, Brune tau 0.3 s at dt 0.025 s, SRF for SW4"
args=(rupture --tau=0.3 --dt=0.025 --export=srf-sw4)
for n in 10000 100000 1000000; do
  ((n <= largest)) || continue
  nx=$(python3 -c "import math; print(round(math.sqrt($n * 2)))"); nz=$((n / nx))
  model "$nx" "$nz" grow.csv
  subfaults=$((nx * nz))
  took=$(seconds "$program" "${args[@]}" grow.csv)
  samples=$(awk 'NF == 7 && $4 == "0.0" { n += $3 } END { print n }' Exp_Rupture_sw4.srf)
  rss=$(/usr/bin/time -f %M "$program" "${args[@]}" grow.csv 2>&1 > /dev/null | tail -1)
  printf '%8d subfaults, %10d samples, %6.0f MB: %.3f s, %.1f ns a sample; peak memory %.1f MiB, %.0f bytes a subfault\n' \
    "$subfaults" "$samples" "$(echo "$(stat -c %s Exp_Rupture_sw4.srf) / 1000000" | bc -l)" "$took" \
    "$(echo "$took * 1000000000 / $samples" | bc -l)" "$(echo "$rss / 1024" | bc -l)" "$(echo "$rss * 1024 / $subfaults" | bc -l)"
  rm -f Exp_Rupture_sw4.srf
done

echo "== 100,000 subfaults, Hann 2 s at dt 0.01 s: the CMTSOLUTION list against the SRF for SW4"
model 400 250 cmt.csv
cmts=(); srfs=()
for ((i = 0; i < pairs; ++i)); do
  cmts+=("$(seconds "$program" rupture --shape=hann --duration=2 --export=cmtsolution cmt.csv)")
  srfs+=("$(seconds "$program" rupture --shape=hann --duration=2 --export=srf-sw4 cmt.csv)")
done
cmt=$(printf '%s\n' "${cmts[@]}" | median)
srf=$(printf '%s\n' "${srfs[@]}" | median)
cmt_rss=$(/usr/bin/time -f %M "$program" rupture --shape=hann --duration=2 --export=cmtsolution cmt.csv 2>&1 > /dev/null | tail -1)
"$program" rupture --shape=hann --duration=2 --export=cmtsolution-stf --stf-reuse cmt.csv > /dev/null
printf 'cmtsolution %.3f s, srf-sw4 %.3f s: ratio %.2f (goal <= 1); peak memory %.1f MiB, %.0f bytes a subfault; --stf-reuse with one pulse: %d function files\n' \
  "$cmt" "$srf" "$(echo "$cmt / $srf" | bc -l)" "$(echo "$cmt_rss / 1024" | bc -l)" "$(echo "$cmt_rss * 1024 / 100000" | bc -l)" \
  "$(ls Exp_Rupture_STF | wc -l)"
rm -rf Exp_Rupture_* Exp_MomentRate* Exp_Subfaults.csv

echo "== instructions, 2,000 subfaults of the first case, one thread"
model 50 40 small.csv
args=(rupture --shape=hann --duration=2 --dt=0.01 --export=srf-sw4)
valgrind --tool=callgrind --callgrind-out-file=cg.out "$program" "${args[@]}" --threads=1 small.csv > /dev/null 2> cg.log
instructions=$(grep -E '^summary:' cg.out | awk '{ print $2 }')
samples=$(awk 'NF == 7 && $4 == "0.0" { n += $3 } END { print n }' Exp_Rupture_sw4.srf)
printf 'instructions %d for %d samples: %.1f a sample (the whole run)\n' "$instructions" "$samples" \
  "$(echo "$instructions / $samples" | bc -l)"

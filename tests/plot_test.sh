#!/usr/bin/env bash
# The picture script on a real run, and its failures.
#   plot_test.sh pictures PROGRAM SCRIPT   both pictures, PNG, at least 1000x750
#   plot_test.sh failures PROGRAM SCRIPT   clear failures, and no picture left behind
#   plot_test.sh other PROGRAM SCRIPT      a run of another source: what it drew
#   plot_test.sh rupture PROGRAM SCRIPT EXAMPLES SHARED
#                                          rupture and inspect runs: every
#                                          picture, no gnuplot warning
# Exits 77 (skipped) where gnuplot is needed but not installed.
set -uo pipefail
mode=$1 program=$2 script=$3 examples=${4:-} shared=${5:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

png_size() {  # prints "width height" of a PNG file, or nothing
  [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || return
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

case $mode in
pictures)
  if ! command -v gnuplot > /dev/null; then
    echo "SKIPPED: gnuplot is not installed (apt-get install gnuplot-nox)"
    exit 77
  fi
  (cd "$dir" && "$program" < /dev/null > /dev/null) || fail "the program failed"
  bash "$script" "$dir" > "$dir/out.txt" 2>&1 || fail "plot.sh failed: $(cat "$dir/out.txt")"
  for picture in Exp_Slip.png Exp_Amp.png; do
    read -r width height < <(png_size "$dir/$picture")
    if [[ -z ${width:-} ]]; then
      fail "$picture is not a PNG file"
    elif (( width < 1000 || height < 750 )); then
      fail "$picture is ${width}x$height, smaller than 1000x750"
    fi
  done
  leftovers=$(find "$dir" -name '.exp-slipv-plot*')
  [[ -z $leftovers ]] || fail "temporary files left: $leftovers"
  ;;
other)
  if ! command -v gnuplot > /dev/null; then
    echo "SKIPPED: gnuplot is not installed (apt-get install gnuplot-nox)"
    exit 77
  fi
  # tau = 0.05 s sampled at 1 ms: the pictures cover 10 tau = 0.5 s and the
  # spectra reach 500 Hz; the peak of v is e^-1/tau = 7.357589 /s at t = tau.
  (cd "$dir" && "$program" --tau=0.05 --dt=0.001 --samples=4096 --no-pause > /dev/null) || fail "the program failed"
  out=$(bash "$script" "$dir" 2>&1) || fail "plot.sh failed: $out"
  expected="tau = 0.05 s, dt = 0.001 s, 4096 samples: time 0 to 0.5 s, peak velocity 7.357589 /s at t = 0.05 s, spectra 0.2441 to 500 Hz"
  [[ $out == *"$expected"* ]] || fail "plot.sh drew another run: $out"
  for picture in Exp_Slip.png Exp_Amp.png; do
    [[ -n $(png_size "$dir/$picture") ]] || fail "$picture is not a PNG file"
  done
  # A dt of 0.00025 s is read exactly from the times: Nyquist 2000 Hz, not
  # the 1666.67 Hz of a time column rounded to 0.0003.
  (cd "$dir" && "$program" --tau=0.05 --dt=0.00025 --samples=8192 --no-pause > /dev/null) || fail "the program failed"
  out=$(bash "$script" "$dir" 2>&1) || fail "plot.sh failed: $out"
  [[ $out == *"dt = 0.00025 s, 8192 samples: time 0 to 0.5 s, peak velocity 7.357589 /s at t = 0.05 s, spectra 0.4883 to 2000 Hz"* ]] ||
    fail "plot.sh misread dt = 0.00025 s: $out"
  # The marks of the spectrum picture come from the run's report: the 0.5 Hz
  # source at 0.005 s, 4096 samples, is within 1 % of its closed form up to
  # the bin 225/20.48 s = 10.986328125 Hz and within 10 % up to 693/20.48 s =
  # 33.837890625 Hz (the report's figures), |V| = 1/2 at the corner,
  # 0.5 Hz; the trapezoid's sum and the closed form's final slip, 1.
  (cd "$dir" && "$program" --corner-frequency=0.5 --dt=0.005 --samples=4096 --report --no-pause > /dev/null) || fail "the program failed"
  out=$(bash "$script" "$dir" 2>&1) || fail "plot.sh failed: $out"
  [[ $out == *"from Exp_Report.json: |V| = 1/2 at 0.5 Hz (closed form); sampled spectrum within 1 % up to 10.99 Hz, within 10 % up to 33.84 Hz; trapezoid sum 0.9999"*", closed-form final slip 1"* ]] ||
    fail "plot.sh misplaced the marks: $out"
  # A report of another run beside the files is not used: no corner marked.
  (cd "$dir" && "$program" --corner-frequency=0.5 --dt=0.005 --samples=2048 --no-pause > /dev/null) || fail "the program failed"
  out=$(bash "$script" "$dir" 2>&1) || fail "plot.sh failed: $out"
  [[ $out == *"no report of this run"*"no corner frequency marked"* && $out != *"at 0.5 Hz"* ]] ||
    fail "plot.sh used another run's report: $out"
  # A boxcar's slip column ends at the trapezoid's 0.9975 (the jumps' mid
  # values): named as that, beside the closed form's final slip.
  (cd "$dir" && "$program" --shape=boxcar --duration=1 --report --no-pause > /dev/null) || fail "the program failed"
  out=$(bash "$script" "$dir" 2>&1) || fail "plot.sh failed: $out"
  [[ $out == *"trapezoid sum 0.9975000, closed-form final slip 1"* ]] || fail "plot.sh called the boxcar's sum its final slip: $out"
  # A slow source: the peak is found at tau = 1000 s, not among samples that
  # print alike at 4 significant digits.
  (cd "$dir" && "$program" --tau=1000 --dt=1 --samples=1024 --no-pause > /dev/null 2>&1) || fail "the program failed"
  out=$(bash "$script" "$dir" 2>&1) || fail "plot.sh failed: $out"
  [[ $out == *"peak velocity 0.0003678794 /s at t = 1000 s, spectra 0.00098 to 0.5 Hz"* ]] ||
    fail "plot.sh misplaced the slow peak: $out"
  # Values with three-digit exponents are read as numbers, not as their mantissas.
  (cd "$dir" && "$program" --tau=1e-9 --dt=1e-9 --samples=1024 --no-pause > /dev/null 2>&1) || fail "the program failed"
  grep -q '[0-9]E[-+][0-9][0-9][0-9]' "$dir/Exp_Slip.csv" || fail "the run wrote no three-digit exponent"
  out=$(bash "$script" "$dir" 2>&1) || fail "plot.sh failed: $out"
  [[ $out == *"tau = 1e-09 s, dt = 1e-09 s, 1024 samples: time 0 to 1e-08 s, peak velocity 3.678794e+08 /s at t = 1e-09 s"* ]] ||
    fail "plot.sh misread the tiny run: $out"
  # Other shapes, drawn from the files alone: no tau, a window that holds
  # the pulse (to 99.95 % of the slip, and a quarter more), the peak of the
  # samples.  Hann of 1 s: 99.95 % at the sample 0.96 s, window 1.2 s, peak 2 /s at
  # 0.5 s; a Yoffe pulse (the first acceleration is 0) peaks at 0.13 s; a
  # Gaussian's closed form falls to 0, and its spectra are still drawn.
  for run in "hann --duration=1|time 0 to 1.2 s, peak velocity 2 /s at t = 0.5 s" \
             "yoffe --rise=1 --smoothing=0.1|peak velocity 3.046692 /s at t = 0.13 s" \
             "gaussian --sigma=0.2|peak velocity 1.994711 /s at t = 1.2 s"; do
    IFS='|' read -r options expected <<< "$run"
    # shellcheck disable=SC2086
    (cd "$dir" && "$program" --shape=$options --no-pause > /dev/null 2>&1) || fail "the program failed on $options"
    out=$(bash "$script" "$dir" 2>&1) || fail "plot.sh failed on $options: $out"
    [[ $out == *"$expected"* && $out != *"tau ="* ]] || fail "plot.sh misread the $options run: $out"
    [[ $(png_size "$dir/Exp_Amp.png") == "1200 900" ]] || fail "no spectrum picture for $options"
  done
  ;;
rupture)
  if ! command -v gnuplot > /dev/null; then
    echo "SKIPPED: gnuplot is not installed (apt-get install gnuplot-nox)"
    exit 77
  fi
  # Each picture a PNG of at least 800 x 500; the script says nothing of
  # gnuplot's (it fails on a warning, and so does this test).
  pictures_ok() {  # what, pictures...
    local what=$1 picture width height
    shift
    for picture in "$@"; do
      read -r width height < <(png_size "$dir/$picture")
      if [[ -z ${width:-} ]]; then
        fail "$what: $picture is not a PNG file"
      elif (( width < 800 || height < 500 )); then
        fail "$what: $picture is ${width}x$height, smaller than 800x500"
      fi
    done
  }
  draws() {  # what: runs the script on $dir, which must succeed without a warning
    out=$(bash "$script" "$dir" 2>&1) || fail "$1: plot.sh failed: $out"
    [[ $out != *warn* ]] || fail "$1: plot.sh passed on a warning: $out"
  }
  # The README's example: two segments, a boxcar among Brune pulses, a
  # subfault without slip; then its SRF inspected in the same folder.
  ln -s "$examples" "$dir/examples"
  (cd "$dir" && "$program" rupture --tau=0.1 --report examples/model.csv > /dev/null) || fail "the rupture failed"
  draws "model.csv"
  pictures_ok "model.csv" Exp_Rupture_Slip_1.png Exp_Rupture_Slip_2.png Exp_MomentRate.png Exp_MomentRate_Amp.png
  # From its report: M0 1.5e17 N m, Mw 5.38, from 0 to 2.7633 s.
  [[ $out == *"M0 = 1.5e+17 N m, Mw = 5.38, duration 2.763 s (0 to 2.763 s)"*"figures from the run's report"* ]] ||
    fail "model.csv: not the report's figures: $out"
  # The model states no hypocentre: the report's is its earliest subfault.
  [[ $out == *"segment 1: 4 subfaults"*"onset contours every 0.05 s; the star: the hypocentre, the earliest subfault (the model states none)"* ]] ||
    fail "model.csv: the hypocentre not from the report: $out"
  # Its extent in four digits (the table's cells end at 1.99995 km).
  [[ $out == *"segment 1: 4 subfaults over 2 x 2 km, strike 90°, dip 90°, slip"* ]] || fail "model.csv: the extent: $out"
  # The corner is the report's.
  corner=$(awk '/"corner_frequency_hz"/ { gsub(/[ ,]/, "", $2); printf "%.4g", $2 }' FS=: "$dir/Exp_Rupture_Report.json")
  [[ -n $corner && $out == *"corner $corner Hz, of the omega^-2 model fitted to the spectrum"* ]] || fail "model.csv: not the report's corner $corner: $out"
  (cd "$dir" && "$program" inspect Exp_Rupture.srf > /dev/null) || fail "the inspection failed"
  draws "model.csv inspected"
  pictures_ok "model.csv inspected" Exp_Inspect_Map.png Exp_Inspect_MomentRate.png Exp_Inspect_MomentRate_Amp.png
  [[ $out == *"the SRF's 5 points"*"no closed form"* ]] || fail "the inspection's pictures: $out"
  # Its CMTSOLUTION list: the Gaussians beside the model, with the bands of
  # the run's report.
  (cd "$dir" && "$program" rupture --tau=0.1 --report --export=cmtsolution examples/model.csv > /dev/null) ||
    fail "the CMTSOLUTION export failed"
  draws "model.csv as a CMTSOLUTION list"
  pictures_ok "model.csv as a CMTSOLUTION list" Exp_Rupture_CMTSOLUTION_MomentRate.png Exp_Rupture_CMTSOLUTION_MomentRate_Amp.png
  band=$(awk '/"gaussians_within_1_percent_hz"/ { gsub(/[ ,]/, "", $2); printf "%.4g", $2 }' FS=: "$dir/Exp_Rupture_Report.json")
  [[ -n $band && $out == *"Exp_Rupture_CMTSOLUTION_MomentRate_Amp.png: their spectrum within 1 % up to $band Hz"* ]] ||
    fail "model.csv as a CMTSOLUTION list: not the report's band $band: $out"
  # The list inspected after the SRF: its sources are drawn, not the SRF's
  # points, with the report's figures of the moment rate.
  (cd "$dir" && "$program" inspect --report Exp_Rupture_CMTSOLUTION > /dev/null) || fail "the list's inspection failed"
  draws "model.csv's list inspected"
  pictures_ok "model.csv's list inspected" Exp_Inspect_Sources.png Exp_Inspect_MomentRate.png Exp_Inspect_MomentRate_Amp.png
  listed=$(grep -c '^event name:' "$dir/Exp_Rupture_CMTSOLUTION")
  [[ $out == *"the list's $listed sources, moment up to"*"the inspected CMTSOLUTION list's moment rate"*"figures from the run's report"* &&
     $out != *"the SRF's"* && $out != *"CMTSOLUTION list's moment rate"*duration* ]] || fail "model.csv's list inspected: $out"
  # The SRF inspected again: its points, not the list's sources.
  (cd "$dir" && "$program" inspect Exp_Rupture.srf > /dev/null) || fail "the second inspection failed"
  draws "model.csv inspected again"
  [[ $out == *"the SRF's 5 points"* && $out != *"the list's"* ]] || fail "model.csv inspected again: $out"
  # A run of one segment after one of two: the second segment's map goes.
  printf 'lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n0,0,5,0,90,0,1e6,1,0\n' > "$dir/one.csv"
  (cd "$dir" && "$program" rupture --tau=0.1 one.csv > /dev/null) || fail "the one-subfault rupture failed"
  draws "one subfault"
  pictures_ok "one subfault" Exp_Rupture_Slip_1.png Exp_MomentRate.png Exp_MomentRate_Amp.png
  [[ ! -e $dir/Exp_Rupture_Slip_2.png ]] || fail "an earlier run's segment map was left"
  [[ $out == *"figures from the samples"* ]] || fail "one subfault: another run's report was used: $out"
  [[ $out != *CMTSOLUTION* ]] || fail "one subfault: the comparison of an earlier run was drawn: $out"
  [[ $out == *"the star: where the rupture starts (the earliest onset, 0 s; the run's report, --report, places the hypocentre)"* ]] ||
    fail "one subfault: the star without a report of the run: $out"
  # A real model of many segments, where the shared files are.
  if [[ -f $shared/real-models/multi_segment_inversion.fsp ]]; then
    (cd "$dir" && "$program" rupture --report "$shared/real-models/multi_segment_inversion.fsp" > /dev/null) || fail "the real model failed"
    draws "multi_segment_inversion.fsp"
    pictures_ok "multi_segment_inversion.fsp" Exp_Rupture_Slip_{1,2,3,4}.png Exp_MomentRate.png Exp_MomentRate_Amp.png
    # Its header's hypocentre (LAT = 22.013, LON = 96.0, DEP = 10.0) on its first segment only.
    [[ $out == *"segment 1: 100 subfaults"*"the star: the hypocentre the model states (96°, 22.013°, 10 km deep)"*"segment 2: 30 subfaults"* &&
       $out != *"segment 2"*"the star"* && $out == *"segment 4: 65 subfaults"* ]] || fail "multi_segment_inversion.fsp: $out"
    # A segment of 200 x 22.5 km is drawn with its depth stretched by a
    # whole factor (3) that makes its height 0.3 of its length at
    # least; one of 60 x 22.5 km as it is.
    [[ $out == *"segment 1: 100 subfaults over 200.1 x 22.5 km, strike 358°, dip 82°, down dip stretched ×3, slip"* &&
       $out == *"segment 2: 30 subfaults over 60.04 x 22.5 km, strike 355°, dip 82°, slip"* ]] || fail "multi_segment_inversion.fsp: the stretch: $out"
    # Without the report, the script fits the omega^-2 model to the bins
    # itself: within 10 % of the program's fit to the closed form.
    corner=$(awk '/"corner_frequency_hz"/ { gsub(/[ ,]/, "", $2); print $2 }' FS=: "$dir/Exp_Rupture_Report.json")
    rm "$dir/Exp_Rupture_Report.json"
    draws "multi_segment_inversion.fsp without its report"
    own=$(sed -n 's/.*corner \([0-9.e+-]*\) Hz, of the omega^-2 model.*/\1/p' <<< "$out")
    awk -v a="$corner" -v b="$own" 'BEGIN { exit !(a > 0 && b > 0 && (b - a) ^ 2 <= (0.1 * a) ^ 2) }' ||
      fail "multi_segment_inversion.fsp: the script's own corner '$own' is not within 10 % of the program's $corner"
  else
    echo "the real models are absent ($shared/real-models): not drawn"
  fi
  # A grid of 100 x 100 subfaults is contoured in moments (a spline surface
  # of 4 x 4 nodes a cell through them took more than 5 minutes).
  awk 'BEGIN { print "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s"
               for (j = 0; j < 100; j++) for (i = 0; i < 100; i++)
                 printf "%.6f,%.6f,%.4f,90,60,180,2.5e5,%.3f,%.4f\n", i * 0.5 / 111.19, -j * 0.25 / 111.19, 1 + j * 0.433,
                        1 + 0.5 * sin(i / 10), sqrt((i - 10) ^ 2 + (j - 5) ^ 2) / 5 }' > "$dir/grid.csv"
  (cd "$dir" && "$program" rupture --tau=0.3 --dt=0.05 grid.csv > /dev/null) || fail "the grid rupture failed"
  out=$(timeout 60 bash "$script" "$dir" 2>&1) || fail "a grid of 10,000 subfaults: plot.sh failed or took a minute: $out"
  [[ $out == *"segment 1: 10000 subfaults"*"onset contours every "* ]] || fail "a grid of 10,000 subfaults: $out"
  # A subfault table cut short is refused, and no picture is left.
  rm -f "$dir"/*.png
  # (its last row loses its last field, as a run stopped while writing it)
  awk -F, -v OFS=, -v last="$(awk 'END { print NR }' "$dir/Exp_Subfaults.csv")" 'NR == last { NF = NF - 1 } { print }' \
    "$dir/Exp_Subfaults.csv" > "$dir/short.csv" && mv "$dir/short.csv" "$dir/Exp_Subfaults.csv"
  err=$(bash "$script" "$dir" 2>&1 > /dev/null) && fail "plot.sh drew a cut table"
  [[ $err == *"Exp_Subfaults.csv:"* ]] || fail "unclear message on a cut table: $err"
  [[ -z $(find "$dir" -name '*.png' -o -name '.exp-slipv-plot*') ]] || fail "a picture or temporary file was left after a failure"
  ;;
failures)
  # --help is the usage, not a directory.
  out=$(bash "$script" --help 2>&1) || fail "--help failed: $out"
  [[ $out == "Usage: "*"[DIR]"* ]] || fail "--help shows no usage: $out"
  err=$(bash "$script" --bogus 2>&1 > /dev/null) && fail "plot.sh took an unknown option"
  [[ $err == *"unknown option '--bogus'"* ]] || fail "unclear message on an unknown option: $err"
  # No input files.
  err=$(bash "$script" "$dir" 2>&1 > /dev/null) && fail "plot.sh succeeded without input files"
  [[ $err == *"Exp_Slip.csv is missing"* ]] || fail "unclear message without input files: $err"
  # A truncated slip file: the run was stopped while writing it.
  (cd "$dir" && "$program" < /dev/null > /dev/null) || fail "the program failed"
  head -c 200000 "$dir/Exp_Slip.csv" > "$dir/short.csv" && mv "$dir/short.csv" "$dir/Exp_Slip.csv"
  err=$(bash "$script" "$dir" 2>&1 > /dev/null) && fail "plot.sh succeeded on a truncated file"
  [[ $err == *"Exp_Slip.csv"* ]] || fail "unclear message on a truncated file: $err"
  # Another file under the name.
  printf 'time,velocity\n1,2\n' > "$dir/Exp_Slip.csv"
  err=$(bash "$script" "$dir" 2>&1 > /dev/null) && fail "plot.sh succeeded on another file"
  [[ $err == *"header"* ]] || fail "unclear message on another file: $err"
  # gnuplot missing: the message names the package.
  (cd "$dir" && "$program" < /dev/null > /dev/null)
  mkdir "$dir/bin"
  for tool in bash awk mktemp mv rm chmod grep head od tr cat; do
    ln -s "$(command -v "$tool")" "$dir/bin/$tool"
  done
  err=$(PATH=$dir/bin bash "$script" "$dir" 2>&1 > /dev/null) && fail "plot.sh succeeded without gnuplot"
  [[ $err == *"apt-get install gnuplot-nox"* ]] || fail "no install command without gnuplot: $err"
  [[ -z $(find "$dir" -name '*.png' -o -name '.exp-slipv-plot*') ]] || fail "a picture or temporary file was left after a failure"
  ;;
esac
(( failures == 0 )) && echo "ok: $mode"
exit $(( failures == 0 ? 0 : 1 ))

# The single pulse: Exp_Slip.png (velocity, slip and acceleration over the
# pulse) and Exp_Amp.png (sampled and closed-form spectra, and how far they
# part), from Exp_Slip.csv and Exp_Amp.csv and, where it is of this run,
# Exp_Report.json.  Sourced by plot.sh.

draw_pulse() {
  slip=$dir/Exp_Slip.csv
  spectrum=$dir/Exp_Amp.csv

  check "$slip" " time(s),velocity,displacement,acceleration" 4 0
  # A run of n samples, padded to a transform of N = 2^k >= n points, writes
  # N/2 - 1 spectrum records.
  samples=$(awk 'END { print NR - 1 }' "$slip")
  (( samples >= 4 )) || fail "$slip holds $samples records; pictures need a run of at least 4 samples"
  transform=1
  while (( transform < samples )); do transform=$((transform * 2)); done
  check "$spectrum" " freq(Hz),abs(vel),abs(acc),theory(vel),theory(acc)" 5 $((transform / 2 - 1)) \
    " as for the $samples records of $slip; the two files are not of one run"

  slip_data=$slip
  spectrum_data=$spectrum

  # What the run was, read off its files.  The times are k dt, each printed
  # within 1 % of dt, so the last over the steps gives dt to the last digit
  # printed; the peak is the largest velocity sample.
  read -r first_acceleration dt last_time final_slip < <(awk -F, '
    NR == 2 { a0 = $4 + 0 }
    { last = $1 + 0; slip = $3 + 0 }
    END { printf "%.8g %.7g %.8g %.7f\n", a0, last / (NR - 2), last, slip }' "$slip_data")
  read -r peak_time peak_velocity < <(awk -F, 'NR > 1 && $2 + 0 > best { best = $2 + 0; at = $1 + 0 } END { printf "%.6g %.7g\n", at, best }' "$slip_data")
  # The Brune pulse: its first acceleration is exactly 1/tau^2, it peaks at
  # t = tau, and its closed form at the first bin is 1/(1 + omega^2 tau^2).
  # It is drawn over its first 10 tau; any other pulse up to where its slip
  # has reached 99.95 % of its last value, and a quarter beyond.
  tau=$(awk -F, -v a0="$first_acceleration" -v peak="$peak_time" -v dt="$dt" '
    NR == 2 {
      if (a0 <= 0) exit
      tau = 1 / sqrt(a0); om = 2 * 3.141592654 * $1; closed = 1 / (1 + om * om * tau * tau)
      d = peak - tau; if (d < 0) d = -d
      r = $4 / closed; if (d <= dt && r > 0.9999 && r < 1.0001) printf "%.6g", tau
      exit
    }' "$spectrum_data")
  if [[ -n $tau ]]; then
    window=$(awk -v tau="$tau" -v last="$last_time" 'BEGIN { w = 10 * tau; if (w > last) w = last; printf "%.6g", w }')
    pulse="tau = $tau s, "
    title_slip="Exponential slip-velocity function, τ = $tau s"
    peak_text=" (τ = $tau s)"
  else
    window=$(awk -F, -v final="$final_slip" -v last="$last_time" '
      NR > 1 && !done && $3 + 0 >= 0.9995 * final { at = $1 + 0; done = 1 }
      END { w = 1.25 * at; if (w <= 0 || w > last) w = last; printf "%.6g", w }' "$slip_data")
    pulse=""
    title_slip="Slip-velocity pulse"
    peak_text=""
  fi
  lowest=$(awk -F, 'NR == 2 { printf "%.6g", $1 + 0 }' "$spectrum_data")
  # The log-scale panel shows amplitudes down to 1e-16 of the largest: below
  # that a value says nothing a double can carry (a Gaussian's closed form
  # falls to 1e-300 and to 0).
  floor=$(awk -F, 'NR > 1 { for (i = 2; i <= 5; i++) if ($i + 0 > top) top = $i + 0 } END { printf "%.6g", top * 1e-16 }' "$spectrum_data")
  # The ratio panel reaches its largest ratio, but no higher than 3: far
  # beyond the faithful band (a Gaussian's tail) the ratio runs to 1e300.
  # The ratio is drawn where the program judges it: where the closed form is
  # at least 1e-12 of its peak (|V| at the first bin, nearly the peak 1).
  judged=$(awk -F, 'NR == 2 { printf "%.6g", $4 * 1e-12 }' "$spectrum_data")
  ratio_top=$(awk -F, -v floor="$judged" 'NR > 1 && $4 >= floor { r = $2 / $4; if (r > top) top = r } END { if (top > 3) top = 3; if (top < 1.1) top = 1.1; printf "%.6g", top * 1.05 }' "$spectrum_data")
  nyquist=$(awk -v dt="$dt" 'BEGIN { printf "%.6g", 1 / (2 * dt) }')
  # The figures the program computed, from the run's report where it wrote one
  # (exp-slipv --report): the closed form's corner frequency, where |V| = 1/2,
  # the faithful band as the program judged it, and the closed form's final
  # slip.  A report of another run (its samples or dt differ from the files')
  # is not used.  Its JSON is the program's own layout, a key a line: each value
  # is read by its path ("band.within_1_percent.highest_hz").
  report=$dir/Exp_Report.json
  # The same run: its samples, its dt (the files give it within 1 %) and its
  # largest velocity sample (the files give 7 digits).
  report_samples=$(report_value "$report" sampling.samples)
  from_report=no
  if [[ -n $report_samples && $report_samples == "$samples" ]] &&
    awk -v a="$(report_value "$report" sampling.dt_s)" -v b="$dt" -v p="$(report_value "$report" sampled.peak_velocity_per_s)" -v q="$peak_velocity" '
      function near(x, y, tolerance) { return x > 0 && (x - y) / x <= tolerance && (y - x) / x <= tolerance }
      BEGIN { exit !(near(a, b, 0.01) && near(p, q, 1e-6)) }'; then
    from_report=yes
  fi
  # A band edge as the report gives it: its highest frequency, the Nyquist
  # frequency where no judged bin departs, "none" where the first does.
  report_edge() {
    case $(report_value "$report" "band.$1.status") in
      '"limited"') awk -v v="$(report_value "$report" "band.$1.highest_hz")" 'BEGIN { printf "%.4g", v }' ;;
      '"to_nyquist"') echo "$nyquist" ;;
      *) echo none ;;
    esac
  }
  if [[ $from_report == yes ]]; then
    corner=$(awk -v v="$(report_value "$report" source.half_amplitude_frequency_hz)" 'BEGIN { printf "%.4g", v }')
    band1=$(report_edge within_1_percent)
    band10=$(report_edge within_10_percent)
    exact_slip=$(awk -v v="$(report_value "$report" sampled.final_slip_exact)" 'BEGIN { printf "%.7g", v }')
  else
    # Without the report no corner is marked (the bins would give only an
    # estimate between two of them), and the band is read off the spectrum
    # file's 4-digit columns: up to where every sampled bin from the first
    # stays within 1 % (10 %) of the closed form, judged where the closed form
    # is at least 1e-12 of its first value, as the program judges it.
    corner=none
    exact_slip=""
    read -r band1 band10 < <(awk -F, '
      NR == 2 { floor = $4 * 1e-12 }
      NR > 1 && $4 + 0 >= floor {
        r = $2 / $4; d = r > 1 ? r - 1 : 1 - r
        if (!gone1) { if (d > 0.01) gone1 = 1; else last1 = $1 + 0 }
        if (!gone10) { if (d > 0.10) gone10 = 1; else last10 = $1 + 0 }
      }
      END { printf "%s %s\n", (last1 == "" ? "none" : sprintf("%.4g", last1)), (last10 == "" ? "none" : sprintf("%.4g", last10)) }' "$spectrum_data")
  fi
  # A mark is a vertical line, drawn only where it exists; the title names
  # each by its colour, so that no text lies over the curves.
  marks=""
  marks_text=""
  mark_number=10
  for entry in "corner:$corner:|V| = 1/2 at %s Hz (gray):#555555" "band1:$band1:sampled within 1 %% up to %s Hz (green):#2ca02c" "band10:$band10:within 10 %% up to %s Hz (orange):#ff7f0e"; do
    IFS=: read -r _ value text colour <<< "$entry"
    [[ $value == none ]] && continue
    marks+="set arrow $mark_number from $value, graph 0 to $value, graph 1 nohead dashtype 2 linewidth 2 linecolor rgb \"$colour\""$'\n'
    marks_text+="${marks_text:+, }$(printf "$text" "$value")"
    mark_number=$((mark_number + 1))
  done
  marks_text="dashed lines: ${marks_text:-none}; the axis ends at the Nyquist frequency, $nyquist Hz"

  # The slip column's last value is the trapezoid's sum of the samples, which
  # for a pulse with jumps (a boxcar) is not the final slip: both are named.
  slip_label="trapezoid sum $final_slip at t = $last_time s${exact_slip:+; closed-form final slip $exact_slip}"

  label_side=$(awk -v at="$peak_time" -v w="$window" 'BEGIN { print (at > w / 2 ? "right offset -2,-1" : "left offset 2,-1") }')
  # The key goes to the other side of the velocity panel.
  velocity_key=$(awk -v at="$peak_time" -v w="$window" 'BEGIN { print (at > w / 2 ? "bottom right" : "top right") }')

  slip_png=$work/Exp_Slip.png
  spectrum_png=$work/Exp_Amp.png

  draw <<GNUPLOT
set terminal $(terminal 1200 900)
set encoding utf8
set datafile separator ","
set grid
set key top right

set output "$slip_png"
set multiplot layout 3,1 title "$title_slip"
set xrange [0:$window]
set lmargin 12
set format x ""
set ylabel "velocity (1/s)"
set key $velocity_key
# The label reads away from the nearer side, so that it stays in the picture.
set label 1 sprintf("peak %s /s at t = %s s%s", "$peak_velocity", "$peak_time", "$peak_text") at $peak_time, $peak_velocity $label_side
plot "$slip_data" skip 1 using 1:2 with lines linewidth 2 linecolor rgb "#1f77b4" title "velocity", \
     "< echo '$peak_time,$peak_velocity'" using 1:2 with points pointtype 7 pointsize 1.5 linecolor rgb "#d62728" notitle
unset label 1
set ylabel "slip (unit slip)"
set yrange [0:1.1]
set key bottom right
set label 2 "$slip_label" at graph 0.5, first 0.8
plot "$slip_data" skip 1 using 1:3 with lines linewidth 2 linecolor rgb "#2ca02c" title "slip", \
     1 with lines dashtype 2 linecolor rgb "gray40" title "one unit"
unset label 2
set key top right
set autoscale y
set format x "%g"
set xlabel "time (s)"
set ylabel "acceleration (1/s^2)"
plot "$slip_data" skip 1 using 1:4 with lines linewidth 2 linecolor rgb "#9467bd" title "acceleration", \
     0 with lines dashtype 2 linecolor rgb "gray40" notitle
unset multiplot

set output "$spectrum_png"
unset xlabel
set multiplot layout 2,1 title "Fourier amplitude spectra: sampled (points) and closed form (lines)${tau:+, τ = $tau s}\n{/*0.85 $marks_text}"
set logscale xy
set xrange [$lowest:$nyquist]
set lmargin 12
set format x ""
set format y "10^{%L}"
set ylabel "Fourier amplitude"
set key bottom left opaque
$marks
plot "$spectrum_data" skip 1 using 1:(\$2 > $floor ? \$2 : 1/0) with points pointtype 7 pointsize 0.5 linecolor rgb "#8cc0e0" title "sampled velocity |V| (unit slip)", \
     "$spectrum_data" skip 1 using 1:(\$3 > $floor ? \$3 : 1/0) with points pointtype 7 pointsize 0.5 linecolor rgb "#fdb77a" title "sampled acceleration |A| (unit slip/s)", \
     "$spectrum_data" skip 1 using 1:(\$4 > $floor ? \$4 : 1/0) with lines linewidth 1.5 linecolor rgb "#08306b" title "closed-form velocity |V|", \
     "$spectrum_data" skip 1 using 1:(\$5 > $floor ? \$5 : 1/0) with lines linewidth 1.5 linecolor rgb "#7f2704" title "closed-form acceleration ω|V|"
# The departure the band measures: sampled over closed-form velocity amplitude.
set title ""
unset logscale y
set format y "%g"
set format x "10^{%L}"
set xlabel "frequency (Hz)"
set ylabel "sampled / closed-form |V|"
set yrange [0:$ratio_top]
set key top left
plot "$spectrum_data" skip 1 using 1:(\$4 >= $judged ? \$2 / \$4 : 1/0) with lines linewidth 2 linecolor rgb "#08519c" title "ratio", \
     1.01 with lines dashtype 2 linecolor rgb "#2ca02c" title "±1 %", 0.99 with lines dashtype 2 linecolor rgb "#2ca02c" notitle, \
     1.1 with lines dashtype 3 linecolor rgb "#ff7f0e" title "±10 %", 0.9 with lines dashtype 3 linecolor rgb "#ff7f0e" notitle
unset multiplot
GNUPLOT

  place Exp_Slip.png Exp_Amp.png
  echo "$name: ${pulse}dt = $dt s, $samples samples: time 0 to $window s, peak velocity $peak_velocity /s at t = $peak_time s, spectra $lowest to $nyquist Hz"
  if [[ $from_report == yes ]]; then
    echo "$name: from Exp_Report.json: |V| = 1/2 at $corner Hz (closed form); sampled spectrum within 1 % up to $band1 Hz, within 10 % up to $band10 Hz; trapezoid sum $final_slip, closed-form final slip $exact_slip"
  else
    echo "$name: no report of this run (exp-slipv --report writes it): no corner frequency marked; from the files, sampled spectrum within 1 % up to $band1 Hz, within 10 % up to $band10 Hz; trapezoid sum $final_slip"
  fi
  echo "$name: wrote $dir/Exp_Slip.png and $dir/Exp_Amp.png"
}

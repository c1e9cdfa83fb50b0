# The moment-rate function and its amplitude spectrum, of a rupture or of an
# inspected SRF: two pictures, with the run's figures from its report where
# the report is of this run, else from the samples.  Sourced by plot.sh.

# Sets release_start and release_end: when 5 % and 95 % of the moment the
# record releases are out, between the samples around each.
release_times() {  # rate file
  read -r release_start release_end < <(awk -F, '
    NR > 1 { time[NR] = $1 + 0; moment[NR] = $3 + 0; last = NR }
    function reaching(level,   i) {
      for (i = 2; i <= last; i++)
        if (moment[i] >= level) {
          if (i == 2 || moment[i] <= moment[i - 1]) return time[i]
          return time[i - 1] + (level - moment[i - 1]) / (moment[i] - moment[i - 1]) * (time[i] - time[i - 1])
        }
      return time[last]
    }
    END { m0 = moment[last]; if (m0 > 0) printf "%.6g %.6g\n", reaching(0.05 * m0), reaching(0.95 * m0); else print "none none" }' "$1")
}

# Sets rate_figures (a line for the picture) and rate_source.
moment_rate_figures() {  # rate file, report, report section
  local rate=$1 report=$2 section=$3
  release_times "$rate"
  if report_of_run "$rate" "$report" "$section"; then
    rate_source="the run's report"
    rate_figures=$(awk -v m0="$(report_value "$report" "$section.moment_Nm")" -v mw="$(report_value "$report" "$section.mw")" \
      -v d="$(report_value "$report" "$section.duration_s")" -v t0="$(report_value "$report" "$section.first_onset_s")" \
      -v t1="$(report_value "$report" "$section.end_s")" -v c="$(report_value "$report" "$section.centroid_time_s")" '
      BEGIN { printf "M0 = %.4g N m, Mw = %.2f, ", m0, mw
              # A list of point sources states no duration of its own.
              if (d != "" && d != "null") printf "duration %.4g s (%.4g to %.4g s), ", d, t0, t1
              printf "centroid time %.4g s", c }')
    local start end
    start=$(report_value "$report" "$section.release_5_percent_s")
    end=$(report_value "$report" "$section.release_95_percent_s")
    [[ -n $start && $start != null ]] && release_start=$start release_end=$end
  else
    # From the samples: the moment column's end, the span over which it
    # grows, and the rate's centre of mass.
    rate_source="the samples, with no report of this run beside them (--report writes one)"
    rate_figures=$(awk -F, '
      NR > 1 { t = $1 + 0; r = $2 + 0; m = $3 + 0; time[NR] = t; moment[NR] = m; sum += r; moment_sum += t * r; last = NR }
      END {
        m0 = moment[last]
        for (i = 2; i <= last && moment[i] <= 0; i++) start = time[i]
        for (i = 2; i <= last && moment[i] < m0; i++) ; finish = time[i]
        if (m0 > 0) mw = (log(m0) / log(10) - 9.1) / 1.5
        printf "M0 = %.4g N m (the moment column'"'"'s end), Mw = %.2f, moment released from %.4g to %.4g s, centroid time %.4g s",
               m0, mw, start, finish, (sum > 0 ? moment_sum / sum : 0)
      }' "$rate")
  fi
}

draw_moment_rate() {  # rate file, spectrum file, report, report section, rate picture, spectrum picture, what
  local rate=$1 spectrum=$2 report=$3 section=$4 rate_png=$5 spectrum_png=$6 what=$7
  local samples bins transform closed header dt nyquist lowest floor m0 corner band band_text
  check "$rate" "time_s,moment_rate_Nm_per_s,moment_Nm" 3 0
  samples=$(awk 'END { print NR - 1 }' "$rate")
  (( samples >= 2 )) || fail "$rate holds $samples records; a picture needs at least 2"
  # The spectrum's bins: those of a power of two no shorter than the
  # record (the program pads it so that bins reach below the corner).
  header=$(head -n 1 "$spectrum" 2> /dev/null || true)
  if [[ $header == "frequency_hz,sampled_Nm,closed_form_Nm" ]]; then
    closed=yes
    check "$spectrum" "$header" 3 0
  else
    closed=no
    check "$spectrum" "frequency_hz,sampled_Nm_no_closed_form" 2 0
  fi
  bins=$(awk 'END { print NR - 1 }' "$spectrum")
  awk -v bins="$bins" -v samples="$samples" 'BEGIN { n = 2 * (bins - 1); while (n > 1 && n % 2 == 0) n /= 2; exit !(n == 1 && 2 * (bins - 1) >= samples) }' ||
    fail "$spectrum holds $bins bins, not those of a transform of the $samples records of $rate; the two files are not of one run"
  moment_rate_figures "$rate" "$report" "$section"
  local release_text="" release_marks=""
  if [[ $release_start != none ]]; then
    release_text=$(awk -v a="$release_start" -v b="$release_end" 'BEGIN { printf "5 %% of M0 out by %.4g s, 95 %% by %.4g s: %.4g s between", a, b, b - a }')
    release_marks="set arrow from $release_start, graph 0 to $release_start, graph 1 nohead dashtype 3 linewidth 1.5 linecolor rgb \"gray40\"
set arrow from $release_end, graph 0 to $release_end, graph 1 nohead dashtype 3 linewidth 1.5 linecolor rgb \"gray40\""
  fi

  read -r dt < <(awk -F, 'NR == 3 { printf "%.10g\n", $1 - prev } { prev = $1 }' "$rate")
  nyquist=$(awk -v dt="$dt" 'BEGIN { printf "%.6g", 1 / (2 * dt) }')
  lowest=$(awk -F, 'NR == 3 { printf "%.6g", $1 + 0 }' "$spectrum")
  # Amplitudes below 1e-16 of M0 say nothing a double carries.
  m0=$(awk -F, 'NR == 2 { printf "%.10g", ($NF > $2 ? $NF : $2) }' "$spectrum")
  floor=$(awk -v m="$m0" 'BEGIN { printf "%.6g", m * 1e-16 }')
  local bottom
  bottom=$(awk -F, -v floor="$floor" 'NR > 2 { for (i = 2; i <= NF; i++) if ($i + 0 > floor && (low == "" || $i + 0 < low)) low = $i + 0 }
    END { printf "%.6g", (low == "" ? floor : low / 10) }' "$spectrum")
  # The corner: the report's, where it is of this run; else the omega^-2
  # model M0 / (1 + (f/fc)^2) fitted to the bins (the closed form where
  # there is one) in log amplitude, each bin weighted by its share of log
  # frequency, over two decades on each side of 1/D, D the 5 % to 95 %
  # time.
  corner=none
  if [[ $rate_source == "the run's report" ]]; then
    corner=$(report_value "$report" "$section.corner_frequency_hz")
    [[ -z $corner || $corner == null ]] && corner=none
  fi
  if [[ $corner == none && $release_start != none ]]; then
    corner=$(awk -F, -v m="$m0" -v d="$(awk -v a="$release_start" -v b="$release_end" 'BEGIN { print b - a }')" '
      NR > 2 { f[++n] = $1 + 0; a[n] = $NF + 0 }
      END {
        if (d <= 0 || m <= 0) { print "none"; exit }
        lo = 0.01 / d; hi = 100 / d
        for (i = 1; i <= n; i++) {
          if (f[i] < lo || f[i] > hi || a[i] <= 1e-16 * m) continue
          w = log((i < n ? f[i + 1] : 2 * f[i] - f[i - 1]) / (i > 1 ? f[i - 1] : f[i] / 2)) / 2
          k++; lf[k] = log(f[i]); la[k] = log(a[i] / m); wt[k] = w
        }
        if (k == 0) { print "none"; exit }
        for (x = log(lo) - 2.3; x <= log(hi) + 2.3; x += 0.0046) {
          s = 0
          for (j = 1; j <= k; j++) { r = log(1 + exp(2 * (lf[j] - x))) + la[j]; s += wt[j] * r * r }
          if (best == "" || s < best) { best = s; at = x }
        }
        printf "%.4g\n", exp(at)
      }' "$spectrum")
  fi
  [[ $corner == none ]] || corner=$(awk -v c="$corner" 'BEGIN { printf "%.4g", c }')
  # The 1 % band: the report's, where it is of this run; else read off the
  # file's 10 digits as the program judges it (every bin from the first
  # within 1 %, where the closed form is at least 1e-12 of M0).
  band=none
  if [[ $closed == yes ]]; then
    if [[ $rate_source == "the run's report" ]]; then
      band=$(report_value "$report" "$section.band_within_1_percent_hz")
      [[ -z $band || $band == null ]] && band=none
      [[ $band == none ]] || band=$(awk -v b="$band" 'BEGIN { printf "%.4g", b }')
    else
      band=$(awk -F, -v m="$m0" '
        NR > 1 && $3 + 0 >= 1e-12 * m {
          d = $2 / $3 - 1; if (d < 0) d = -d
          if (d > 0.01) { gone = 1; exit }
          last = $1 + 0; any = 1
        }
        END { print (any ? sprintf("%.4g", last) : "none") }' "$spectrum")
    fi
  fi
  band_text="sampled within 1 % of the closed form up to $band Hz"
  [[ $band == none ]] && band_text="no 1 % band: the sampled spectrum departs from the first bin"
  if [[ $closed == no ]]; then
    band_text="no closed form: an SRF holds samples only"
    [[ $section == cmtsolution ]] && band_text="no closed form: the moment rate as the solver samples it"
  fi

  local band_plot=""
  if [[ $band != none ]] && awk -v b="$band" -v l="$lowest" 'BEGIN { exit !(b >= l) }'; then
    printf '%s,%s\n%s,%s\n' "$band" "$bottom" "$band" "$m0" > "$work/band.dat"
    band_plot=", \"$work/band.dat\" using 1:2 with lines dashtype 2 linewidth 2 linecolor rgb \"#2ca02c\" title \"1 % band edge, $band Hz\""
  fi
  local corner_plot="" corner_text="no corner: nothing to fit" corner_said="" corner_mark=""
  if [[ $corner != none ]]; then
    corner_text="corner $corner Hz, of the ω^{-2} model fitted to the spectrum"
    corner_said="corner $corner Hz, of the omega^-2 model fitted to the spectrum"
    corner_plot=", $m0 / (1 + (x / $corner)**2) with lines dashtype 3 linewidth 2 linecolor rgb \"gray20\" title \"ω^{-2} model fitted, corner $corner Hz\""
    corner_mark="set arrow from $corner, graph 0 to $corner, graph 1 nohead dashtype 3 linewidth 1 linecolor rgb \"gray20\""
  fi
  local closed_plot=""
  [[ $closed == yes ]] && closed_plot=", '$spectrum' skip 1 using 1:(\$3 > $floor ? \$3 : 1/0) with lines linewidth 1.5 linecolor rgb \"#08306b\" title \"closed form\""

  draw <<GNUPLOT
set terminal $(terminal 1200 700)
set encoding utf8
set datafile separator ","
set grid
set output "$work/$rate_png"
set title "Moment-rate function of the $what\n{/*0.85 $rate_figures}\n{/*0.85 $release_text}\n{/*0.75 figures from $rate_source; blue: the moment rate every $dt s (left axis), red dashes: the moment released (right axis), gray dots: 5 % and 95 %}"
$release_marks
set xlabel "time (s)"
set ylabel "moment rate (N m/s)"
set y2label "moment released (N m)"
set ytics nomirror
set y2tics
set yrange [0:*]
set y2range [0:*]
unset key
set style fill transparent solid 0.25 noborder
plot "$rate" skip 1 using 1:2 with filledcurves y1=0 linecolor rgb "#1f77b4" notitle, \
     "$rate" skip 1 using 1:2 with lines linewidth 2 linecolor rgb "#1f77b4" notitle, \
     "$rate" skip 1 using 1:3 axes x1y2 with lines dashtype 2 linewidth 2 linecolor rgb "#d62728" notitle

set output "$work/$spectrum_png"
unset arrow
unset y2label
unset y2tics
set ytics mirror
set title "Amplitude spectrum of the moment-rate function of the $what\n{/*0.85 $band_text; $corner_text}"
set style fill empty
$corner_mark
set logscale xy
set xrange [$lowest:$nyquist]
set yrange [$bottom:*]
set format y "10^{%L}"
set format x "10^{%L}"
set xlabel "frequency (Hz)"
set ylabel "Fourier amplitude (N m)"
set key below maxrows 2 spacing 1.3
set bmargin 7
plot "$spectrum" skip 1 using 1:(\$2 > $floor ? \$2 : 1/0) with points pointtype 7 pointsize 0.5 linecolor rgb "#8cc0e0" title "sampled (the samples' transform × dt)"$closed_plot$corner_plot$band_plot
GNUPLOT
  rm -f "$work/band.dat"
  echo "$name: the $what's moment rate, $samples samples every $dt s: $rate_figures${release_text:+; $release_text}; figures from $rate_source"
  echo "$name: its spectrum to $nyquist Hz: $band_text; ${corner_said:-$corner_text}"
}

# A rupture: a slip map of each segment, drawn from Exp_Subfaults.csv as the
# fault's own grid (along strike and down dip, each subfault its cell,
# coloured by slip) with the rupture-onset contours and where the rupture
# starts; then its moment rate and spectrum.  Sourced by plot.sh.

subfaults_header="segment,along_strike_km,down_dip_km,lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,rise_time_95_s,rigidity_Pa,moment_Nm,cell_along_km,cell_down_km"

# A contour step that draws a few lines (at most 12) over the span.
contour_step() {  # span, s
  awk -v span="$1" 'BEGIN {
    for (e = -3; e <= 6; e++) for (i = 1; i <= 3; i++) {
      step = (i == 1 ? 1 : i == 2 ? 2 : 5) * 10 ^ e
      if (span / step <= 12) { printf "%g", step; exit }
    }
    printf "%g", span / 12 }'
}

draw_segment() {  # segment number, its rows (whitespace-separated), first onset of the rupture, picture
  local segment=$1 rows=$2 first_onset=$3 picture=$4
  local length width columns cells strike dip slip_top onset_low onset_high step="" height start_plot="" contour_plot=""
  local legend="no onset contours: the onsets do not vary over a grid of 2 x 2 or more"
  read -r length width columns cells strike dip slip_top onset_low onset_high < <(awk '
    { n++; x = $2; y = $3; dx = $16; dy = $17
      if (x + dx / 2 > len) len = x + dx / 2
      if (y + dy / 2 > width) width = y + dy / 2
      s += sin($7 * 3.141592653589793 / 180); c += cos($7 * 3.141592653589793 / 180); dip += $8
      if ($11 > top) top = $11
      if (n == 1 || $12 < low) low = $12
      if (n == 1 || $12 > high) high = $12
      along = dx }
    END {
      strike = atan2(s, c) * 180 / 3.141592653589793; if (strike < 0) strike += 360
      printf "%.6g %.6g %d %d %.4g %.4g %.6g %.6g %.6g\n", len, width, int(len / along + 0.5), n, strike, dip / n, top, low, high
    }' "$rows")
  local rows_down=$(( cells / (columns > 0 ? columns : 1) ))
  # The picture keeps the fault's shape (1 km along = 1 km down) unless
  # that makes it a strip: then down dip is stretched by a whole factor,
  # said in the title.  The plot is at most 900 pixels wide and 760 high,
  # the page as tall as it needs; the colour bar's tics as many as it has
  # room for.
  local stretch plot_px cbstep
  read -r stretch plot_px < <(awk -v l="$length" -v w="$width" -v least=0.3 'BEGIN {
    r = w / l; stretch = 1
    if (r < least) { stretch = int(least / r) + 1; if (stretch > 1000) stretch = 1000 }
    h = 900 * r * stretch; if (h > 760) h = 760
    printf "%d %d\n", stretch, h }')
  height=$((plot_px + 230))
  cbstep=$(tic_step "$slip_top" $((plot_px / 60)))
  local xstep ystep
  xstep=$(tic_step "$length" 10)
  ystep=$(tic_step "$width" $((plot_px / 40)))
  [[ $slip_top == 0 ]] && slip_top=1
  # Onset contours where the onsets vary over a grid of at least 2 x 2.
  if (( columns >= 2 && rows_down >= 2 && columns * rows_down == cells )) &&
    awk -v a="$onset_low" -v b="$onset_high" 'BEGIN { exit !(b > a) }'; then
    step=$(contour_step "$(awk -v a="$onset_low" -v b="$onset_high" 'BEGIN { print b - a }')")
    # The onsets as gnuplot's grid: row by row down dip, each along strike,
    # a blank line between rows (contoured cell by cell, at any size).
    awk '{ print int($3 / $17), int($2 / $16), $2, $3, $12 }' "$rows" | sort -n -k1,1 -k2,2 |
      awk '{ if (NR > 1 && $1 != last) print ""; last = $1; print $3, $4, $5 }' > "$work/onset_grid.dat"
    draw <<GNUPLOT
set contour base
unset surface
set view map
set cntrparam levels incremental $(awk -v a="$onset_low" -v s="$step" 'BEGIN { printf "%g", s * int(a / s + 1) }'),$step,$onset_high
set table "$work/contours.dat"
splot "$work/onset_grid.dat" using 1:2:3 notitle
unset table
GNUPLOT
    # A label for each contour piece, between its middle points, unless
    # one already stands within a twelfth of the fault's length along
    # strike and a sixth of its width down dip: converging lines keep
    # their labels apart.
    awk -v along="$length" -v down="$width" '
         /^# Contour/ { flush(); label = $NF; next }
         /^#/ { next }
         NF == 3 { x[++n] = $1; y[n] = $2; next }
         { flush() }
         function flush(   lx, ly, i) {
           if (n >= 2) {
             lx = (x[int(n / 2)] + x[int(n / 2) + 1]) / 2; ly = (y[int(n / 2)] + y[int(n / 2) + 1]) / 2
             for (i = 1; i <= placed; i++)
               if ((lx - px[i]) ^ 2 / (along / 12) ^ 2 + (ly - py[i]) ^ 2 / (down / 6) ^ 2 < 1) { n = 0; return }
             px[++placed] = lx; py[placed] = ly
             printf "%s %s \"%s s\"\n", lx, ly, label
           }
           n = 0
         }
         END { flush() }' "$work/contours.dat" > "$work/contour_labels.dat"
    if grep -q '^ *[-0-9]' "$work/contours.dat"; then
      contour_plot=", \"$work/contours.dat\" using 1:2 with lines linewidth 1.5 linecolor rgb \"#1f3b73\" notitle"
      [[ -s $work/contour_labels.dat ]] &&
        contour_plot+=", \"$work/contour_labels.dat\" using 1:2:3 with labels boxed font \",10\" textcolor rgb \"#1f3b73\" notitle"
      legend="blue lines: rupture onset, every $step s"
    else
      step=""
    fi
  fi
  # The hypocentre, as the run's report places it; else the subfault of
  # the earliest onset, where the rupture starts.
  if [[ -n $hypocentre_segment ]]; then
    [[ $hypocentre_segment == "$segment" ]] && printf '%s %s\n' "$hypocentre_along" "$hypocentre_down" > "$work/start.dat"
  else
    awk -v t="$first_onset" '$12 == t { print $2, $3; exit }' "$rows" > "$work/start.dat"
  fi
  if [[ -s $work/start.dat ]]; then
    start_plot=", \"$work/start.dat\" using 1:2 with points pointtype 3 pointsize 3 linewidth 3 linecolor rgb \"#d62728\" notitle"
    legend+="; red star: $hypocentre_text"
  fi
  draw <<GNUPLOT
set terminal $(terminal 1200 "$height")
set encoding utf8
set output "$work/$picture"
set title "Segment $segment: slip and rupture onset\n{/*0.85 strike $strike°, dip $dip°; $cells subfault$( (( cells == 1 )) || echo s); strike to the right, the top edge up$( (( stretch == 1 )) || echo "; down dip stretched ×$stretch")}\n{/*0.85 $legend}"
set xrange [0:$length]
set yrange [$width:0]
set size ratio -$stretch
set cbtics $cbstep
set xtics $xstep
set ytics $ystep
set xlabel "along strike (km)"
set ylabel "down dip (km)"
set cblabel "slip (m)"
set cbrange [0:$slip_top]
$map_palette
set style textbox opaque noborder
unset key
set style fill solid 1.0 border linecolor rgb "gray80"
plot "$rows" using 2:3:(\$16 / 2):(\$17 / 2):11 with boxxyerror fillcolor palette notitle$contour_plot$start_plot
GNUPLOT
  rm -f "$work/onset_grid.dat" "$work/contours.dat" "$work/contour_labels.dat" "$work/start.dat"
  echo "$name: segment $segment: $cells subfault$( (( cells == 1 )) || echo s) over $(awk -v l="$length" -v w="$width" 'BEGIN { printf "%.4g x %.4g", l, w }') km, strike $strike°, dip $dip°$( (( stretch == 1 )) || echo ", down dip stretched ×$stretch"), slip up to $slip_top m${step:+, onset contours every $step s}${start_plot:+; the star: $hypocentre_text}"
}

draw_rupture() {
  local table=$dir/Exp_Subfaults.csv segment first_onset pictures=()
  check "$table" "$subfaults_header" 17 0
  first_onset=$(awk -F, 'NR == 2 || (NR > 2 && $12 < low) { low = $12 } END { print low }' "$table")
  # The hypocentre from the run's report, where the report is of this run.
  hypocentre_segment=""
  if report_of_run "$dir/Exp_MomentRate.csv" "$dir/Exp_Rupture_Report.json" rupture &&
    [[ -n $(report_value "$dir/Exp_Rupture_Report.json" rupture.hypocentre.segment) ]]; then
    local report=$dir/Exp_Rupture_Report.json
    hypocentre_segment=$(report_value "$report" rupture.hypocentre.segment)
    hypocentre_along=$(report_value "$report" rupture.hypocentre.along_strike_km)
    hypocentre_down=$(report_value "$report" rupture.hypocentre.down_dip_km)
    if [[ $(report_value "$report" rupture.hypocentre.from) == '"the model"' ]]; then
      hypocentre_text=$(awk -v lon="$(report_value "$report" rupture.hypocentre.lon_deg)" -v lat="$(report_value "$report" rupture.hypocentre.lat_deg)" \
        -v depth="$(report_value "$report" rupture.hypocentre.depth_km)" \
        'BEGIN { printf "the hypocentre the model states (%g°, %g°, %g km deep)", lon, lat, depth }')
    else
      hypocentre_text="the hypocentre, the earliest subfault (the model states none)"
    fi
  else
    hypocentre_text="where the rupture starts (the earliest onset, $(awk -v t="$first_onset" 'BEGIN { printf "%.4g", t }') s; the run's report, --report, places the hypocentre)"
  fi
  for segment in $(awk -F, 'NR > 1 && !seen[$1]++ { print $1 }' "$table"); do
    awk -F, -v s="$segment" 'NR > 1 && $1 == s { $1 = $1; print }' OFS=' ' "$table" > "$work/segment.dat"
    draw_segment "$segment" "$work/segment.dat" "$first_onset" "Exp_Rupture_Slip_$segment.png"
    pictures+=("Exp_Rupture_Slip_$segment.png")
  done
  rm -f "$work/segment.dat"
  draw_moment_rate "$dir/Exp_MomentRate.csv" "$dir/Exp_MomentRate_Amp.csv" "$dir/Exp_Rupture_Report.json" rupture \
    Exp_MomentRate.png Exp_MomentRate_Amp.png rupture
  # The maps of an earlier run's segments go with it.
  rm -f "$dir"/Exp_Rupture_Slip_*.png
  place "${pictures[@]}" Exp_MomentRate.png Exp_MomentRate_Amp.png
  echo "$name: wrote ${pictures[*]/#/$dir/}, $dir/Exp_MomentRate.png and $dir/Exp_MomentRate_Amp.png"
  # The Gaussians of a CMTSOLUTION list of the same run.
  if cmt_of_run "$dir/Exp_Rupture_CMTSOLUTION_MomentRate.csv" "$dir/Exp_MomentRate.csv"; then
    draw_cmtsolution
  else
    rm -f "$dir"/Exp_Rupture_CMTSOLUTION_MomentRate*.png
  fi
}

# An inspected SRF: its points on a map and in a section along their mean
# strike, coloured by slip (an SRF's points need not fill a grid), with
# where the rupture starts; then the moment rate and its spectrum.
# Sourced by plot.sh.

points_header="line,block,lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,rigidity_Pa,moment_Nm"

draw_inspect() {
  local table=$dir/Exp_Inspect_Points.csv points strike lat0 lon0 slip_top first_onset ratio
  [[ -f $table && $(awk 'END { print NR }' "$table") == 1 && $(head -n 1 "$table") == "$points_header" ]] &&
    fail "$table holds no points: the SRF has none, and there is nothing to draw"
  check "$table" "$points_header" 13 0
  # The section: each point's distance along the points' mean strike from
  # their mean position, km, on a flat Earth about their mean latitude.
  read -r points strike lat0 lon0 slip_top first_onset < <(awk -F, '
    NR > 1 { n++; s += sin($6 * 3.141592653589793 / 180); c += cos($6 * 3.141592653589793 / 180)
             lat += $4; lon += $3; if ($10 > top) top = $10; if (n == 1 || $11 < low) low = $11 }
    END { strike = atan2(s, c) * 180 / 3.141592653589793; if (strike < 0) strike += 360
          printf "%d %.6g %.8g %.8g %.6g %.8g\n", n, strike, lat / n, lon / n, top, low }' "$table")
  [[ $slip_top == 0 ]] && slip_top=1
  # Drawn smallest slip first, so that the largest lie on top.
  awk -F, -v strike="$strike" -v lat0="$lat0" -v lon0="$lon0" 'NR > 1 {
      k = 3.141592653589793 * 6371 / 180; p = strike * 3.141592653589793 / 180
      east = ($3 - lon0) * k * cos(lat0 * 3.141592653589793 / 180); north = ($4 - lat0) * k
      print $3, $4, $5, $10, $11, east * sin(p) + north * cos(p) }' "$table" | sort -g -k4 > "$work/points.dat"
  awk -v t="$first_onset" '$5 == t { print; exit }' "$work/points.dat" > "$work/start.dat"
  # The map keeps a degree of longitude its length at the points'
  # latitude; the section keeps a km its length both ways unless that
  # makes it a strip, where depth is stretched by a whole factor, said in
  # its title.  Each range is padded, and opened where the points share a
  # value (a fault along the equator, a single depth).  The page is as tall
  # as the two pictures need, the tics as many as their labels have room
  # for.
  local map_x map_y ratio map_w map_px map_x_span map_y_span map_xstep map_ystep
  eval "$(map_layout "$work/points.dat" "$lat0")"
  local layout
  layout=$(awk -v least_ratio=0.3 "$awk_range"'
    NR == 1 { d0 = d1 = $3; s0 = s1 = $6 }
    { if ($3 < d0) d0 = $3; if ($3 > d1) d1 = $3; if ($6 < s0) s0 = $6; if ($6 > s1) s1 = $6 }
    END {
      range(s0, s1, 1); sx0 = lo; sx1 = hi
      range(d0, d1, 1); sy0 = lo; sy1 = hi
      q = (sy1 - sy0) / (sx1 - sx0); stretch = 1
      if (q < least_ratio) { stretch = int(least_ratio / q) + 1; if (stretch > 1000) stretch = 1000 }
      qs = q * stretch; if (qs > 1.2) qs = 1.2
      sw = 900; sh = sw * qs; if (sh > 520) { sh = 520; sw = sh / qs }
      printf "section_x=[%.8g:%.8g] section_y=[%.8g:%.8g] section_ratio=%.4g stretch=%d ", sx0, sx1, sy1, sy0, qs, stretch
      printf "section_x_span=%.8g section_y_span=%.8g section_w=%d section_px=%d\n", sx1 - sx0, sy1 - sy0, sw, sh
    }' "$work/points.dat")
  local section_x section_y section_ratio stretch section_x_span section_y_span section_w section_px
  eval "$layout"
  local section_xstep section_ystep
  section_xstep=$(tic_step "$section_x_span" $((section_w / 90)))
  section_ystep=$(tic_step "$section_y_span" $((section_px / 40)))
  local cbstep
  cbstep=$(tic_step "$slip_top" $((map_px / 60)))
  # Rows: the page's title, the map with its labels, the section with its.
  local title_px=80 labels_px=150 height
  height=$((title_px + map_px + labels_px + section_px + labels_px))
  local section_title="Section along the mean strike, $strike°"
  (( stretch > 1 )) && section_title="$section_title; depth stretched ×$stretch"
  draw <<GNUPLOT
set terminal $(terminal 1200 "$height")
set encoding utf8
set output "$work/Exp_Inspect_Map.png"
$map_palette
set cbrange [0:$slip_top]
set cblabel "slip (m)" offset 1,0
set cbtics $cbstep
unset key
set multiplot title "The SRF's $points points, coloured by slip\n{/*0.85 red star: where the rupture starts (the earliest onset, $(awk -v t="$first_onset" 'BEGIN { printf "%.4g", t }') s)}"
$(map_panel "$work/points.dat" "$work/start.dat" 4 "$(awk -v a="$((labels_px + section_px))" -v h="$height" 'BEGIN { printf "%.6f", a / h }')" \
  "$(awk -v a="$((map_px + labels_px))" -v h="$height" 'BEGIN { printf "%.6f", a / h }')")
set origin 0, 0
set size 1, $(awk -v a="$((labels_px + section_px))" -v h="$height" 'BEGIN { printf "%.6f", a / h }')
set title "$section_title"
set size ratio $(awk -v q="$section_ratio" -v s="$stretch" 'BEGIN { printf "%.6g", q }')
unset colorbox
set xtics $section_xstep
set ytics $section_ystep
set xlabel "distance along strike from the points' centre (km); colours as on the map"
set ylabel "depth (km)"
set xrange $section_x
set yrange $section_y
plot "$work/points.dat" using 6:3:4 with points pointtype 7 pointsize 1.6 linecolor palette notitle, \
     "$work/points.dat" using 6:3 with points pointtype 6 pointsize 1.6 linewidth 0.5 linecolor rgb "gray60" notitle, \
     "$work/start.dat" using 6:3 with points pointtype 3 pointsize 3 linewidth 3 linecolor rgb "#d62728" notitle
unset multiplot
GNUPLOT
  rm -f "$work/points.dat" "$work/start.dat"
  echo "$name: the SRF's $points points, mean strike $strike°, slip up to $slip_top m, the rupture starts at $first_onset s$( (( stretch == 1 )) || echo "; the section's depth stretched ×$stretch")"
  draw_moment_rate "$dir/Exp_Inspect_MomentRate.csv" "$dir/Exp_Inspect_MomentRate_Amp.csv" "$dir/Exp_Inspect_Report.json" srf \
    Exp_Inspect_MomentRate.png Exp_Inspect_MomentRate_Amp.png "inspected SRF"
  place Exp_Inspect_Map.png Exp_Inspect_MomentRate.png Exp_Inspect_MomentRate_Amp.png
  echo "$name: wrote $dir/Exp_Inspect_Map.png, $dir/Exp_Inspect_MomentRate.png and $dir/Exp_Inspect_MomentRate_Amp.png"
}

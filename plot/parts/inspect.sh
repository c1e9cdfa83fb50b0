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
  # latitude, the section a km its length both ways (within limits that
  # keep a long fault readable); each range is padded, and opened where the
  # points share a value (a fault along the equator, a single depth).
  local map_x map_y ratio section_x section_y section_ratio
  read -r map_x map_y ratio section_x section_y section_ratio < <(awk -v lat="$lat0" '
    function range(low, high, least, down) { pad = (high - low) * 0.08; if (pad < least) pad = least
                                             if (down) return sprintf("[%.8g:%.8g]", high + pad, low - pad)
                                             return sprintf("[%.8g:%.8g]", low - pad, high + pad) }
    NR == 1 { x0 = x1 = $1; y0 = y1 = $2; d0 = d1 = $3; s0 = s1 = $6 }
    { if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1; if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2
      if ($3 < d0) d0 = $3; if ($3 > d1) d1 = $3; if ($6 < s0) s0 = $6; if ($6 > s1) s1 = $6 }
    END {
      mx = range(x0, x1, 0.01, 0); my = range(y0, y1, 0.01, 0)
      split(substr(mx, 2), a, ":"); split(substr(my, 2), b, ":")
      r = (b[2] - b[1]) / ((a[2] - a[1]) * cos(lat * 3.141592653589793 / 180))
      if (r < 0.1) r = 0.1; if (r > 3) r = 3
      sx = range(s0, s1, 1, 0); sy = range(d0, d1, 1, 1)
      split(substr(sx, 2), a, ":"); split(substr(sy, 2), b, ":")
      q = (b[1] - b[2]) / (a[2] - a[1]); if (q < 0.1) q = 0.1; if (q > 1.5) q = 1.5
      printf "%s %s %.4g %s %s %.4g\n", mx, my, r, sx, sy, q }' "$work/points.dat")
  draw <<GNUPLOT
set terminal $(terminal 1200 1100)
set encoding utf8
set output "$work/Exp_Inspect_Map.png"
set palette defined (0 "white", 0.2 "#fee391", 0.45 "#fe9929", 0.7 "#cc4c02", 1 "#662506")
set cbrange [0:$slip_top]
set cblabel "slip (m)"
unset key
set multiplot layout 2,1 title "The SRF's $points points, coloured by slip\n{/*0.85 red star: where the rupture starts (the earliest onset, $(awk -v t="$first_onset" 'BEGIN { printf "%.4g", t }') s)}"
set title "Map"
set size ratio $ratio
set xrange $map_x
set yrange $map_y
set xlabel "longitude (°)"
set ylabel "latitude (°)"
set format x "%g"
set format y "%g"
set xtics rotate by 45 right
plot "$work/points.dat" using 1:2:4 with points pointtype 7 pointsize 1.6 linecolor palette notitle, \
     "$work/points.dat" using 1:2 with points pointtype 6 pointsize 1.6 linewidth 0.5 linecolor rgb "gray60" notitle, \
     "$work/start.dat" using 1:2 with points pointtype 3 pointsize 3 linewidth 3 linecolor rgb "#d62728" notitle
set title "Section along the mean strike, $strike°"
set size ratio $section_ratio
set format x "%g"
set format y "%g"
set xtics norotate
set xlabel "distance along strike from the points' centre (km)"
set ylabel "depth (km)"
set xrange $section_x
set yrange $section_y
plot "$work/points.dat" using 6:3:4 with points pointtype 7 pointsize 1.6 linecolor palette notitle, \
     "$work/points.dat" using 6:3 with points pointtype 6 pointsize 1.6 linewidth 0.5 linecolor rgb "gray60" notitle, \
     "$work/start.dat" using 6:3 with points pointtype 3 pointsize 3 linewidth 3 linecolor rgb "#d62728" notitle
unset multiplot
GNUPLOT
  rm -f "$work/points.dat" "$work/start.dat"
  echo "$name: the SRF's $points points, mean strike $strike°, slip up to $slip_top m, the rupture starts at $first_onset s"
  draw_moment_rate "$dir/Exp_Inspect_MomentRate.csv" "$dir/Exp_Inspect_MomentRate_Amp.csv" "$dir/Exp_Inspect_Report.json" srf \
    Exp_Inspect_MomentRate.png Exp_Inspect_MomentRate_Amp.png "inspected SRF"
  place Exp_Inspect_Map.png Exp_Inspect_MomentRate.png Exp_Inspect_MomentRate_Amp.png
  echo "$name: wrote $dir/Exp_Inspect_Map.png, $dir/Exp_Inspect_MomentRate.png and $dir/Exp_Inspect_MomentRate_Amp.png"
}

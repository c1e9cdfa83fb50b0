# An inspected CMTSOLUTION list: its sources on a map, coloured by moment,
# and their time shifts against their distance from the earliest (the
# rupture front as the list times it); then the moment rate the solver
# forms and its spectrum.
# Sourced by plot.sh.

sources_header="line,lat_deg,lon_deg,depth_km,time_shift_s,half_duration_s,strike_deg,dip_deg,rake_deg,double_couple_departure,moment_Nm"

draw_inspect_list() {
  local table=$dir/Exp_Inspect_Sources.csv sources lat0 lon0 top first_shift
  [[ -f $table && $(awk 'END { print NR }' "$table") == 1 && $(head -n 1 "$table") == "$sources_header" ]] &&
    fail "$table holds no sources: the list has none, and there is nothing to draw"
  check "$table" "$sources_header" 11 0
  read -r sources lat0 lon0 top first_shift < <(awk -F, '
    NR > 1 { n++; lat += $2; lon += $3; if ($11 > top) top = $11; if (n == 1 || $5 < low) low = $5 }
    END { printf "%d %.8g %.8g %.6g %.8g\n", n, lat / n, lon / n, top, low }' "$table")
  [[ $top == 0 ]] && top=1
  # Each source's distance from the earliest, km, on a flat Earth about
  # the sources' mean latitude, depth included; drawn smallest moment
  # first, so that the largest lie on top.
  awk -F, -v t="$first_shift" 'NR > 1 && $5 == t && !found { print $3, $2, $4; found = 1 }' "$table" > "$work/start.dat"
  local start_lon start_lat start_depth
  read -r start_lon start_lat start_depth < "$work/start.dat"
  awk -F, -v lon0="$start_lon" -v lat0="$start_lat" -v d0="$start_depth" -v mean_lat="$lat0" 'NR > 1 {
      k = 3.141592653589793 * 6371 / 180
      east = ($3 - lon0) * k * cos(mean_lat * 3.141592653589793 / 180); north = ($2 - lat0) * k; down = $4 - d0
      print $3, $2, $4, $11, $5, sqrt(east * east + north * north + down * down) }' "$table" | sort -g -k4 > "$work/sources.dat"
  awk -v t="$first_shift" '$5 == t { print; exit }' "$work/sources.dat" > "$work/start.dat"
  local map_x map_y ratio map_w map_px map_x_span map_y_span map_xstep map_ystep
  eval "$(map_layout "$work/sources.dat" "$lat0")"
  local title_px=80 labels_px=150 front_px=420 height
  height=$((title_px + map_px + labels_px + front_px + labels_px))
  draw <<GNUPLOT
set terminal $(terminal 1200 "$height")
set encoding utf8
set output "$work/Exp_Inspect_Sources.png"
$map_palette
set cbrange [0:$top]
set cblabel "moment (N m)" offset 1,0
set format cb "%.2g"
unset key
set multiplot title "The list's $sources sources, coloured by moment\n{/*0.85 red star: the earliest time shift ($(awk -v t="$first_shift" 'BEGIN { printf "%.4g", t }') s)}"
$(map_panel "$work/sources.dat" "$work/start.dat" 4 "$(awk -v a="$((labels_px + front_px))" -v h="$height" 'BEGIN { printf "%.6f", a / h }')" \
  "$(awk -v a="$((map_px + labels_px))" -v h="$height" 'BEGIN { printf "%.6f", a / h }')")
set origin 0, 0
set size 1, $(awk -v a="$((labels_px + front_px))" -v h="$height" 'BEGIN { printf "%.6f", a / h }')
set title "Time shift against distance from the earliest source"
set size noratio
unset colorbox
set autoscale xy
set xtics autofreq
set ytics autofreq
set xlabel "distance from the earliest source, depth included (km); colours as on the map"
set ylabel "time shift (s)"
plot "$work/sources.dat" using 6:5:4 with points pointtype 7 pointsize 1.6 linecolor palette notitle, \
     "$work/sources.dat" using 6:5 with points pointtype 6 pointsize 1.6 linewidth 0.5 linecolor rgb "gray60" notitle, \
     "$work/start.dat" using 6:5 with points pointtype 3 pointsize 3 linewidth 3 linecolor rgb "#d62728" notitle
unset multiplot
GNUPLOT
  rm -f "$work/sources.dat" "$work/start.dat"
  echo "$name: the list's $sources sources, moment up to $top N m each, the earliest time shift $first_shift s"
  draw_moment_rate "$dir/Exp_Inspect_MomentRate.csv" "$dir/Exp_Inspect_MomentRate_Amp.csv" "$dir/Exp_Inspect_Report.json" cmtsolution \
    Exp_Inspect_MomentRate.png Exp_Inspect_MomentRate_Amp.png "inspected CMTSOLUTION list"
  place Exp_Inspect_Sources.png Exp_Inspect_MomentRate.png Exp_Inspect_MomentRate_Amp.png
  echo "$name: wrote $dir/Exp_Inspect_Sources.png, $dir/Exp_Inspect_MomentRate.png and $dir/Exp_Inspect_MomentRate_Amp.png"
}

# Shared by the picture script's parts: failures, the checks of a run's
# files, the terminal, the report's values, and pictures put in place only
# when complete.  Sourced by plot.sh; uses $name, $dir and $work.

fail() {
  echo "$name: $*" >&2
  exit 1
}

# A file as a run writes it: its header, then records of comma-separated
# numbers; with records > 0, exactly that many.
check() {  # file, header, number of fields, number of records[, why that number]
  [[ -f $1 && -r $1 ]] || fail "$1 is missing or cannot be read; run exp-slipv in $dir first"
  awk -F, -v name="$name" -v header="$2" -v fields="$3" -v records="$4" -v why="${5:-}" -v file="$1" '
    NR == 1 { if ($0 != header) { print name ": " file ": the first line is not the header \"" header "\""; bad = 1; exit } next }
    {
      if (NF != fields) { print name ": " file ":" NR ": " NF " fields, not " fields; bad = 1; exit }
      for (i = 1; i <= NF; i++)
        if ($i !~ /^ *-?([0-9]+\.?[0-9]*|\.[0-9]+)([Ee][-+]?[0-9]+)?$/) {
          print name ": " file ":" NR ": field " i " is not a number: \"" $i "\""; bad = 1; exit
        }
    }
    END {
      if (bad) exit 1
      if (NR < 2) { print name ": " file ": no records after the header"; exit 1 }
      if (records > 0 && NR - 1 != records) { print name ": " file ": " NR - 1 " records, not " records why; exit 1 }
    }' "$1" >&2 || exit 1
}

# The terminal: cairo's PNG where gnuplot has it, for its antialiased lines.
terminal() {  # width, height
  if [[ -z ${has_cairo:-} ]]; then
    has_cairo=no
    gnuplot -e "set terminal" 2>&1 | grep -q pngcairo && has_cairo=yes
  fi
  if [[ $has_cairo == yes ]]; then
    echo "pngcairo size $1,$2 font 'sans,12'"
  else
    echo "png size $1,$2"
  fi
}

# gnuplot, whose warnings are failures: a picture drawn with a warning has
# lost something (a curve without points, a range it could not set).
draw() {  # script on standard input
  local said
  said=$(gnuplot 2>&1) || fail "gnuplot failed: $said"
  [[ -z $said ]] || fail "gnuplot warned: $said"
}

# A value of a report the program wrote, by its path
# ("band.within_1_percent.highest_hz"); nothing where the report or the
# value is absent.  The report is the program's own layout, a key a line.
report_value() {  # report, path
  [[ -f $1 && -r $1 ]] || return 0
  awk -v want="$2" '
    /^ *"[^"]*": *\{ *$/ { match($0, /"[^"]*"/); path[++depth] = substr($0, RSTART + 1, RLENGTH - 2); next }
    NR > 1 && /^ *\{ *$/ { path[++depth] = "[]"; next }  # an object in an array
    /^ *\},? *$/ { depth--; next }
    /^ *"[^"]*": / {
      match($0, /"[^"]*"/); key = substr($0, RSTART + 1, RLENGTH - 2)
      full = ""; for (i = 1; i <= depth; i++) full = full path[i] "."
      if (full key == want) { value = substr($0, RSTART + RLENGTH + 2); sub(/,? *$/, "", value); print value; exit }
    }' "$1"
}

# Whether a report is of the run whose moment-rate file is beside it: its
# peak moment rate is the file's largest, to the file's 10 digits, at the
# same time.
report_of_run() {  # rate file, report, report section
  local peak_line report_peak report_peak_time
  report_peak=$(report_value "$2" "$3.peak_moment_rate_Nm_per_s")
  report_peak_time=$(report_value "$2" "$3.peak_time_s")
  [[ -n $report_peak && -n $report_peak_time ]] || return 1
  peak_line=$(awk -F, 'NR > 1 && $2 + 0 > best { best = $2 + 0; at = $1 + 0 } END { printf "%.10g %.10g", best, at }' "$1")
  awk -v line="$peak_line" -v p="$report_peak" -v t="$report_peak_time" '
    BEGIN { split(line, f, " "); d = f[1] - p; if (d < 0) d = -d; e = f[2] - t; if (e < 0) e = -e
            exit !(p > 0 && d <= 1e-8 * p && e <= 1e-6 * (t < 0 ? -t : t) + 1e-9) }'
}

# A tic step of 1, 2, 2.5 or 5 times a power of ten that gives at most
# `most` (at least 2) tics over the span: labels with room between them.
tic_step() {  # span, most
  awk -v span="$1" -v most="$2" 'BEGIN {
    if (most < 2) most = 2; if (!(span > 0)) span = 1
    split("1 2 2.5 5", m, " "); p = 10 ^ int(log(span / most) / log(10) - 1)
    for (k = 0; k < 4; k++) { for (i = 1; i <= 4; i++) if (span / (m[i] * p) <= most) { printf "%g", m[i] * p; exit } p *= 10 }
    printf "%g", span }'
}

# Pictures are drawn into the work folder and moved beside the files only
# when every picture of the run is complete.
place() {  # picture names, from the work folder into $dir
  local picture
  for picture in "$@"; do mv "$work/$picture" "$dir/$picture"; done
}

# An awk function: the range of values from low to high padded by 8 % of
# its span, and by `least` at least, so that a range is open where the
# points share a value (a fault along the equator, a single depth).
awk_range='function range(low, high, least) { pad = (high - low) * 0.08; if (pad < least) pad = least; lo = low - pad; hi = high + pad }'
# The palette of maps: white for nothing, dark brown for the most.
map_palette='set palette defined (0 "white", 0.2 "#fee391", 0.45 "#fe9929", 0.7 "#cc4c02", 1 "#662506")'

# The layout of a map of points (longitude and latitude in the first two
# columns of a data file), as shell assignments for eval: its ranges,
# padded and opened where the points share a value; its height over width
# (a degree of longitude its length at the latitude given, within 0.1 and
# 3); its size in pixels (at most 520 high and 900 wide); its tic steps,
# for labels of about 8 characters, 10 pixels each, with room between.
map_layout() {  # data file, latitude
  local layout map_x_span map_y_span
  layout=$(awk -v lat="$2" "$awk_range"'
    NR == 1 { x0 = x1 = $1; y0 = y1 = $2 }
    { if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1; if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2 }
    END {
      range(x0, x1, 0.01); mx0 = lo; mx1 = hi
      range(y0, y1, 0.01); my0 = lo; my1 = hi
      r = (my1 - my0) / ((mx1 - mx0) * cos(lat * 3.141592653589793 / 180))
      if (r < 0.1) r = 0.1; if (r > 3) r = 3
      mh = 520; mw = mh / r; if (mw > 900) { mw = 900; mh = mw * r }
      printf "map_x=[%.8g:%.8g] map_y=[%.8g:%.8g] ratio=%.4g map_w=%d map_px=%d map_x_span=%.8g map_y_span=%.8g\n",
             mx0, mx1, my0, my1, r, mw, mh, mx1 - mx0, my1 - my0
    }' "$1")
  eval "$layout"
  echo "$layout map_xstep=$(tic_step "$map_x_span" $((map_w / 90))) map_ystep=$(tic_step "$map_y_span" $((map_px / 45)))"
}

# The gnuplot lines of the map panel of a multiplot, after map_layout: the
# points coloured by a column on the palette, ringed in gray, the start
# starred in red.
map_panel() {  # data file, start file, colour column, origin y, height (fractions of the page)
  cat <<GNUPLOT
set origin 0, $4
set size 1, $5
set title "Map"
set size ratio $ratio
set xrange $map_x
set yrange $map_y
set xtics $map_xstep
set ytics $map_ystep
set xlabel "longitude (°)"
set ylabel "latitude (°)"
set format x "%g"
set format y "%g"
plot "$1" using 1:2:$3 with points pointtype 7 pointsize 1.6 linecolor palette notitle, \\
     "$1" using 1:2 with points pointtype 6 pointsize 1.6 linewidth 0.5 linecolor rgb "gray60" notitle, \\
     "$2" using 1:2 with points pointtype 3 pointsize 3 linewidth 3 linecolor rgb "#d62728" notitle
GNUPLOT
}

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

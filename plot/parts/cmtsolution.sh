# The CMTSOLUTION lists' Gaussians beside the model: the moment rate
# SPECFEM3D forms from them over the model's, and both spectra, where the
# run wrote the comparison files.

cmt_rate_header="time_s,model_Nm_per_s,gaussians_Nm_per_s"

# Whether the comparison is of the run whose moment rate is in the folder:
# its model column is that file's rate, sample for sample.
cmt_of_run() {  # comparison file, moment-rate file
  [[ -f $1 && -f $2 ]] || return 1
  cmp -s <(awk -F, 'NR > 1 { print $1 "," $2 }' "$1") <(awk -F, 'NR > 1 { print $1 "," $2 }' "$2")
}

draw_cmtsolution() {
  local rate=$dir/Exp_Rupture_CMTSOLUTION_MomentRate.csv spectrum=$dir/Exp_Rupture_CMTSOLUTION_MomentRate_Amp.csv
  local report=$dir/Exp_Rupture_Report.json header reference bands="" m0 marks="" split=""
  local advice="above the band where they keep to it, give each source its own function: --export=cmtsolution-stf"
  check "$rate" "$cmt_rate_header" 3 0
  header=$(head -n 1 "$spectrum" 2> /dev/null || true)
  case $header in
    frequency_hz,model_closed_form_Nm,gaussians_Nm) reference="the model's exact spectrum" ;;
    frequency_hz,sources_closed_form_Nm,gaussians_Nm)
      reference="the sources' own pulses (subfaults split in directions)"
      split="; subfaults split in directions: the Gaussians add up their scalar moments" ;;
    *) fail "$spectrum does not begin with the comparison's header" ;;
  esac
  check "$spectrum" "$header" 3 0
  if report_of_run "$dir/Exp_MomentRate.csv" "$report" rupture &&
    [[ -n $(report_value "$report" rupture.cmtsolution.sources) ]]; then
    bands=$(awk -v a="$(report_value "$report" rupture.cmtsolution.gaussians_within_1_percent_hz)" \
      -v b="$(report_value "$report" rupture.cmtsolution.gaussians_within_10_percent_hz)" \
      'BEGIN { printf "within 1 %% up to %s Hz, within 10 %% up to %s Hz", (a == "null" ? "none" : sprintf("%.4g", a)), (b == "null" ? "none" : sprintf("%.4g", b)) }')
  fi
  # Down to 1e-8 of M0: the Gaussians' fall below it says nothing more.
  m0=$(awk -F, 'NR == 2 { printf "%.10g", $2 }' "$spectrum")
  if [[ -n $bands ]]; then
    local edge
    for edge in gaussians_within_1_percent_hz gaussians_within_10_percent_hz; do
      edge=$(report_value "$report" "rupture.cmtsolution.$edge")
      [[ $edge == null ]] || marks+="set arrow from $edge, graph 0 to $edge, graph 1 nohead dashtype 3 linewidth 1.5 linecolor rgb \"#2ca02c\""$'\n'
    done
    # The edges are drawn only where the run's report gives them.
    [[ -z $marks ]] || advice="green dots: the 1 % and 10 % band edges; above them give each source its own function: --export=cmtsolution-stf"
  fi
  draw <<GNUPLOT
set terminal $(terminal 1200 650)
set encoding utf8
set datafile separator ","
set grid
set output "$work/Exp_Rupture_CMTSOLUTION_MomentRate.png"
set title "The moment rate SPECFEM3D forms from the CMTSOLUTION list\n{/*0.85 each source a Gaussian centred on its time shift (half durations under 5 dt raised to 5 dt, as the solver does)}\n{/*0.75 blue: the model's moment rate; orange: the Gaussians'$split}"
set xlabel "time (s)"
set ylabel "moment rate (N m/s)"
set yrange [0:*]
set key top right opaque
plot "$rate" skip 1 using 1:2 with lines linewidth 2 linecolor rgb "#1f77b4" title "model", \
     "$rate" skip 1 using 1:3 with lines linewidth 2 dashtype 2 linecolor rgb "#ff7f0e" title "Gaussians"

set output "$work/Exp_Rupture_CMTSOLUTION_MomentRate_Amp.png"
set title "Their amplitude spectra\n{/*0.85 the Gaussians against ${reference}${bands:+: $bands}}\n{/*0.75 $advice}"
$marks
set logscale xy
set format y "10^{%L}"
set format x "10^{%L}"
set yrange [$m0 * 1e-8:$m0 * 3]
set xlabel "frequency (Hz)"
set ylabel "Fourier amplitude (N m)"
set key bottom left opaque
plot "$spectrum" skip 1 using 1:(\$2 > 0 ? \$2 : 1/0) with lines linewidth 2 linecolor rgb "#1f77b4" title "exact", \
     "$spectrum" skip 1 using 1:(\$3 > 1e-300 ? \$3 : 1/0) with lines linewidth 2 dashtype 2 linecolor rgb "#ff7f0e" title "Gaussians"
GNUPLOT
  place Exp_Rupture_CMTSOLUTION_MomentRate.png Exp_Rupture_CMTSOLUTION_MomentRate_Amp.png
  echo "$name: wrote $dir/Exp_Rupture_CMTSOLUTION_MomentRate.png and $dir/Exp_Rupture_CMTSOLUTION_MomentRate_Amp.png${bands:+: their spectrum $bands}"
}

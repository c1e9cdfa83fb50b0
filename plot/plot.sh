#!/usr/bin/env bash
# Draws the files of the exp-slipv runs in a folder, each run as it is:
#   a single pulse   Exp_Slip.png, Exp_Amp.png
#   a rupture        Exp_Rupture_Slip_N.png (a slip map of segment N with its
#                    onsets), Exp_MomentRate.png, Exp_MomentRate_Amp.png
#   an inspection    Exp_Inspect_Map.png (an SRF) or Exp_Inspect_Sources.png
#                    (a CMTSOLUTION list), Exp_Inspect_MomentRate.png,
#                    Exp_Inspect_MomentRate_Amp.png
# Usage: plot/plot.sh [DIR]   (default .)
#        plot/plot.sh --help
# Installed, it is exp-slipv-plot and its parts are in
# share/exp-slipv/plot; its messages carry the name it runs under.
# Needs gnuplot (Debian: apt-get install gnuplot-nox).
set -euo pipefail

name=${0##*/}
usage() {
  cat <<USAGE
Usage: $name [DIR]
Draw the files of the exp-slipv runs in DIR (default: the current directory),
beside them:
  a single pulse (exp-slipv): Exp_Slip.png (velocity, slip and acceleration
    over the pulse: the first 10 tau of a Brune pulse, else until 99.95 % of
    the slip and a quarter more) and Exp_Amp.png (sampled and closed-form
    amplitude spectra up to the Nyquist frequency); where the run wrote its
    report (--report, Exp_Report.json), the spectra mark the corner frequency
    and the faithful band the program computed;
  a rupture (exp-slipv rupture): Exp_Rupture_Slip_N.png, the slip of each
    segment N along strike and down dip with the rupture's onsets and where
    it starts, Exp_MomentRate.png (the moment-rate function with M0, Mw,
    duration and centroid time) and Exp_MomentRate_Amp.png (its spectrum,
    sampled and closed form, the 1 % band edge and the omega^-2 model fitted
    to it, with its corner);
  an inspection (exp-slipv inspect): Exp_Inspect_Map.png (the SRF's points
    on a map and in a section along strike, coloured by slip) or, of a
    CMTSOLUTION list, Exp_Inspect_Sources.png (its sources on a map,
    coloured by moment, and their time shifts against their distance from
    the earliest), Exp_Inspect_MomentRate.png and
    Exp_Inspect_MomentRate_Amp.png;
  CMTSOLUTION lists (exp-slipv rupture --export=cmtsolution):
    Exp_Rupture_CMTSOLUTION_MomentRate.png and ..._Amp.png, the moment rate
    and spectrum of the solver's Gaussians beside the model's.
Every run whose files are in DIR is drawn.  Needs gnuplot (apt-get install
gnuplot-nox).
  -h, --help   show this help and end
USAGE
}
case ${1:-} in
  -h | --help) usage; exit 0 ;;
  -*) echo "$name: unknown option '$1'" >&2; echo "Try '$name --help' for more information." >&2; exit 2 ;;
esac
(( $# <= 1 )) || { echo "$name: one directory at most" >&2; echo "Try '$name --help' for more information." >&2; exit 2; }
dir=${1:-.}

# The parts beside the script in the source tree, in share/ installed.
here=.
[[ ${BASH_SOURCE[0]} == */* ]] && here=${BASH_SOURCE[0]%/*}
parts=$here/parts
[[ -f $parts/common.sh ]] || parts=$here/../share/exp-slipv/plot
for part in common pulse moment_rate rupture cmtsolution inspect inspect_list; do
  [[ -f $parts/$part.sh ]] || { echo "$name: its part $part.sh is missing (looked in $parts)" >&2; exit 3; }
  # shellcheck source=/dev/null
  source "$parts/$part.sh"
done

[[ -d $dir ]] || fail "$dir is not a directory"

# Which runs left their files here: each by the file only it writes.
runs=()
[[ -e $dir/Exp_Slip.csv ]] && runs+=(pulse)
[[ -e $dir/Exp_Subfaults.csv ]] && runs+=(rupture)
# An inspection of an SRF and one of a CMTSOLUTION list share their
# moment-rate files: the later table is the last inspection's.
points=$dir/Exp_Inspect_Points.csv listed=$dir/Exp_Inspect_Sources.csv
if [[ -e $points && ! $listed -nt $points ]]; then
  runs+=(inspect)
elif [[ -e $listed ]]; then
  runs+=(inspect_list)
fi
(( ${#runs[@]} > 0 )) ||
  fail "no run's files in $dir: Exp_Slip.csv is missing (exp-slipv writes it), and so are Exp_Subfaults.csv (exp-slipv rupture) and Exp_Inspect_Points.csv or Exp_Inspect_Sources.csv (exp-slipv inspect); run one of them in $dir first"

if ! command -v gnuplot > /dev/null 2>&1; then
  echo "$name: gnuplot is not installed; install it with: sudo apt-get install gnuplot-nox" >&2
  exit 3
fi

# Pictures are drawn into temporary files and moved into place only when
# complete: no half-written picture is ever left under the real name.
work=$(mktemp -d "$dir/.exp-slipv-plot.XXXXXX")
trap 'rm -rf "$work"' EXIT

for run in "${runs[@]}"; do
  "draw_$run"
done

// The rupture's moment-rate function M'(t) = sum mu_i A_i D_i v_i(t - t_i),
// each term from its pulse's closed form at the exact time (onsets are not
// rounded to the grid), sampled at k dt from 0 until past the end of the
// last pulse; and its spectrum, sampled and closed form.
#pragma once

#include <cstdint>
#include <vector>

#include "model/subfault.hpp"
#include "moment/moment_series.hpp"
#include "rupture/pulse_plan.hpp"

namespace exp_slipv {


// Samples at k dt from 0; the moment is sum mu A D s(t - t_i) from the
// slips' closed forms, a pulse counted whole once its record ends.  Each
// sample sums its terms in the model's order, whichever thread works
// it out: the same bytes for any thread count.
MomentRate moment_rate(const RuptureModel& model, const PulsePlans& plans, int threads);
// A ModelError at the subfault whose pulse ends last where the record
// would need more than max_moment_rate_samples.
void check_moment_rate_extent(const RuptureModel& model, const PulsePlans& plans);

// The closed form |sum M0_i V_i(omega) e^(-i omega t_i)| at any frequencies.
std::vector<double> closed_amplitudes(const RuptureModel& model, const std::vector<double>& frequencies, int threads);

// The sampled spectrum and beside it the closed form, on a transform padded
// so that the bins reach below the corner of the closed form's omega^-2
// fit; `series` are the samples' figures, whose 5 % to 95 % time sets the
// fit's frequencies.
MomentSpectrum moment_spectrum(const RuptureModel& model, const MomentRate& rate, const SeriesFigures& series, int threads);

// Figures of the samples.
struct MomentFigures {
    double total_nm = 0.0;           // sum mu A D
    double mw = 0.0;                 // 2/3 (log10 M0 - 9.1)
    double first_onset_s = 0.0, end_s = 0.0;  // of the subfaults with slip
    double centroid_time_s = 0.0;    // sum t M' / sum M' over the samples
    double peak_rate = 0.0, peak_time_s = 0.0;
    SeriesFigures series;  // of the samples, the release times among them
};
MomentFigures moment_figures(const RuptureModel& model, const PulsePlans& plans, const MomentRate& rate);
// M0 = sum mu A D, summed in the model's order.
double total_moment(const RuptureModel& model);

// The highest frequency up to which every bin whose closed form is at least
// floor times its largest lies within the tolerance of it; no_band where
// not even the first such bin does.
double agreement_band(const MomentSpectrum& spectrum, double tolerance, double floor);

inline constexpr double band_tolerance = 0.01;

}  // namespace exp_slipv

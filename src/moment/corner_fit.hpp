// The corner frequency of a moment-rate spectrum, as seismologists quote
// it: the fc of the omega^-2 model M0 / (1 + (f/fc)^2) that fits the
// spectrum best in log amplitude over log frequency; and the length of a
// transform whose bins show the plateau below it.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "moment/moment_series.hpp"

namespace exp_slipv {

// The fit spans this many decades on each side of 1/D, D the time between
// 5 % and 95 % of the moment: the rupture's own corner, not its pulses'.
inline constexpr double corner_fit_decades = 2.0;
inline constexpr int corner_fit_points_per_decade = 20;

// The frequencies the fit uses: log-spaced about 1/duration, none above
// the Nyquist frequency.
std::vector<double> corner_fit_frequencies(double duration_s, double nyquist_hz);

// fc minimising sum (ln A(f) - ln(M0 / (1 + (f/fc)^2)))^2 over the
// frequencies, M0 the amplitude at 0 Hz; amplitudes below 1e-16 of M0 carry
// nothing and are left out.  0 where nothing is left to fit.
double fitted_corner(const std::vector<double>& frequencies, const std::vector<double>& amplitudes, double m0);

// The amplitude spectrum at any frequencies (Hz).
using SpectrumAt = std::function<std::vector<double>(const std::vector<double>&)>;
// The corner of a record's spectrum: the fit over corner_fit_frequencies of
// the time between 5 % and 95 % of its moment (of the record's length where
// that is 0).
double moment_rate_corner(const MomentRate& rate, const SeriesFigures& series, const SpectrumAt& amplitudes);

// The spectrum shows its plateau with at least this many bins below the
// corner.
inline constexpr std::size_t bins_below_corner = 8;
// Padding stops at this transform length, and at this many times the power
// of two that holds the record (a corner fitted far below 1/D, as a signed
// record can make it, pads no further); a record longer than the length is
// transformed at the power of two that holds it.
inline constexpr std::size_t max_padded_transform = std::size_t{1} << 22;
inline constexpr std::size_t max_padding_factor = 64;

// The power of two no shorter than the samples, doubled until the bin
// width 1/(n dt) is below corner/bins_below_corner (a corner of 0 pads
// nothing), within the limits above.
std::size_t transform_length(std::size_t samples, double dt, double corner_hz);

// The samples' spectrum on a transform padded for the corner of their own
// transform, the corner with it: what a record without a closed form
// shows.
MomentSpectrum padded_sampled_spectrum(const MomentRate& rate, const SeriesFigures& series);

}  // namespace exp_slipv

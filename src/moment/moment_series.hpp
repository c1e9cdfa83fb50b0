// A moment-rate function sampled on a grid, its moment, its transform and
// the figures read off the samples: what every mode that ends in a moment
// rate writes and reports alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "moment/record_limits.hpp"

namespace exp_slipv {


struct MomentRate {
    double dt = 0.0;
    std::int64_t first_index = 0;  // sample k is at (first_index + k) dt
    std::vector<double> rate;      // N m/s
    std::vector<double> moment;    // N m released by each sample's time
};

// The time of sample k.
double moment_sample_time(const MomentRate& rate, std::size_t k);

struct MomentSpectrum {
    double df = 0.0;                // Hz
    std::vector<double> sampled;    // |dt sum M'(t_k) e^(-i omega t_k)|, the program's transform
    std::vector<double> closed;     // the closed form, where there is one; else empty
    double corner_hz = 0.0;         // of the omega^-2 fit, where one was made
};

// Bins 0 .. nfast/2 of the program's transform of the samples, padded with
// zeros to nfast, a power of two no shorter than the samples, scaled by dt;
// `closed` left empty.
MomentSpectrum sampled_moment_spectrum(const MomentRate& rate, std::size_t nfast);

// |dt sum M'(t_k) e^(-i 2 pi f t_k)| at each frequency: the samples'
// transform between the bins.
std::vector<double> sampled_amplitudes(const MomentRate& rate, const std::vector<double>& frequencies);

// Where one spectrum keeps to another: bins of the reference below this
// share of its largest are passed over, and a band that not even the first
// bin keeps to is this.
inline constexpr double band_floor = 1e-12;
inline constexpr double no_band = -1.0;

// Figures of the samples.
// How seismologists quote a rupture's length: the times by which these
// shares of the moment the record releases are out.
inline constexpr double release_start_share = 0.05;
inline constexpr double release_end_share = 0.95;

struct SeriesFigures {
    double centroid_time_s = 0.0;  // sum t M' / sum M' (0 when the sum is not positive)
    double peak_rate = 0.0, peak_time_s = 0.0;
    // When the moment reaches each share of its last sample's, on the
    // straight line between the samples around it; 0 for no moment.
    double release_start_s = 0.0, release_end_s = 0.0;
};
SeriesFigures series_figures(const MomentRate& rate);

// Mw = 2/3 (log10 M0 - 9.1), M0 in N m; -infinity for no moment.
double moment_magnitude(double moment_nm);
// The older form many generators print: 2/3 log10 M0 - 10.7, M0 in dyne
// cm; 0.033 above the other for any M0.
double moment_magnitude_dyne_cm(double moment_nm);

}  // namespace exp_slipv

/*
 * Turns a sampled moment rate into the spectra and figures a run reports. Every sample time comes
 * from moment_sample_time, the grid index times dt. sampled_moment_spectrum takes the FFT over
 * zero padding. sampled_amplitudes sums the same transform directly at any frequency.
 * series_figures reads the centroid, the peak and the release times off the rate and its
 * cumulative moment.
 */
#include "moment/moment_series.hpp"


#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <numbers>

#include "transform/dwvfast.hpp"
#include "source/source.hpp"

namespace exp_slipv {

double moment_sample_time(const MomentRate& rate, std::size_t k) {
    return sample_time(rate.first_index + static_cast<std::int64_t>(k), rate.dt);
}

MomentSpectrum sampled_moment_spectrum(const MomentRate& rate, std::size_t nfast) {
    using Complex = std::complex<double>;
    MomentSpectrum result;
    // For example, nfast = 2048 and dt = 0.01 s give df of about 0.049 Hz.
    result.df = 1.0 / (static_cast<double>(nfast) * rate.dt);
    const std::size_t bins = nfast / 2 + 1;
    // The array is zeroed, so the entries past the record are the padding. nfast must be no
    // smaller than the number of samples.
    std::unique_ptr<Complex[]> a(new Complex[nfast]());
    std::copy(rate.rate.begin(), rate.rate.end(), a.get());
    dwvfast(static_cast<int>(nfast), a.get(), static_cast<int>(nfast) + 1, -1);
    result.sampled.resize(bins);
    // Scaled by dt, bin 0 is |sum M' dt|, the net moment in N m. Bins past nfast/2 mirror these
    // for real input.
    for (std::size_t j = 0; j < bins; ++j) result.sampled[j] = std::abs(a[j]) * rate.dt;
    return result;
}

std::vector<double> sampled_amplitudes(const MomentRate& rate, const std::vector<double>& frequencies) {
    // e^(-i omega t) stepped sample to sample and set afresh every
    // `anchor_every` samples, so that the steps' rounding cannot grow.
    constexpr std::size_t anchor_every = 256;
    std::vector<double> out;
    out.reserve(frequencies.size());
    for (const double f : frequencies) {
        const double omega = 2.0 * std::numbers::pi * f;
        const std::complex<double> step = std::polar(1.0, -omega * rate.dt);
        std::complex<double> sum = 0.0, z = 0.0;
        for (std::size_t k = 0; k < rate.rate.size(); ++k) {
            // The phase is set from the absolute time at k = 0, 256, 512 and so on. Between those
            // it is stepped, so rounding grows for at most 255 steps.
            z = k % anchor_every == 0 ? std::polar(1.0, -omega * moment_sample_time(rate, k)) : z * step;
            sum += rate.rate[k] * z;
        }
        // At a bin frequency this matches the FFT's bin in modulus. The offset of first_index
        // changes only the phase.
        out.push_back(std::abs(sum) * rate.dt);
    }
    return out;
}

namespace {

// The first time the moment reaches `level`, between the sample before and
// the one at which it does.
double time_reaching(const MomentRate& rate, double level) {
    const std::vector<double>& m = rate.moment;
    for (std::size_t k = 0; k < m.size(); ++k) {
        if (m[k] < level) continue;
        // A first sample or a flat step returns the sample's own time. This also avoids dividing
        // by zero.
        if (k == 0 || !(m[k] > m[k - 1])) return moment_sample_time(rate, k);
        // For example, level 5 with m[k-1] = 4 and m[k] = 6 gives share 0.5, half a step after
        // sample k-1.
        const double share = (level - m[k - 1]) / (m[k] - m[k - 1]);
        return moment_sample_time(rate, k - 1) + share * rate.dt;
    }
    // A level never reached gives the last sample's time. m must not be empty, which
    // series_figures ensures.
    return moment_sample_time(rate, m.size() - 1);
}

}  // namespace

SeriesFigures series_figures(const MomentRate& rate) {
    SeriesFigures f;
    double weighted = 0.0, sum = 0.0;
    for (std::size_t k = 0; k < rate.rate.size(); ++k) {
        const double t = moment_sample_time(rate, k);
        weighted += t * rate.rate[k];
        sum += rate.rate[k];
        // peak_rate starts at 0, so a record with no positive rate keeps peak 0 at time 0.
        if (rate.rate[k] > f.peak_rate) {
            f.peak_rate = rate.rate[k];
            f.peak_time_s = t;
        }
    }
    f.centroid_time_s = sum > 0.0 ? weighted / sum : 0.0;
    // The shares are of the last sample's moment, not of its largest.
    if (!rate.moment.empty() && rate.moment.back() > 0.0) {
        f.release_start_s = time_reaching(rate, release_start_share * rate.moment.back());
        f.release_end_s = time_reaching(rate, release_end_share * rate.moment.back());
    }
    return f;
}

double moment_magnitude_dyne_cm(double moment_nm) {
    constexpr double dyne_cm_per_nm = 1e7;
    // For example, M0 = 1e18 N m gives 2/3 × 25 − 10.7 = 5.967 here, against 5.933 from
    // moment_magnitude.
    return moment_nm > 0.0 ? 2.0 / 3.0 * std::log10(moment_nm * dyne_cm_per_nm) - 10.7
                           : -std::numeric_limits<double>::infinity();
}

double moment_magnitude(double moment_nm) {
    return moment_nm > 0.0 ? 2.0 / 3.0 * (std::log10(moment_nm) - 9.1) : -std::numeric_limits<double>::infinity();
}

}  // namespace exp_slipv

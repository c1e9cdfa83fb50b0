/*
 * Fits an omega^-2 corner frequency to a moment-rate spectrum and sizes a padded transform to show
 * it. padded_sampled_spectrum fits the corner on amplitudes summed directly at frequencies spread
 * about the inverse of the 5 % to 95 % release time, and only then picks the transform length from
 * that corner. So the fit never depends on the bins it decides. fitted_corner scans ln fc
 * coarsely, then narrows the best candidate by golden sections.
 */
#include "moment/corner_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace exp_slipv {

namespace {

// Amplitudes this far below M0 are rounding, not spectrum.
constexpr double amplitude_floor = 1e-16;
// The search: a scan of this many candidates a decade, then golden
// sections until the bracket is this narrow in ln fc.
constexpr int scan_points_per_decade = 50;
constexpr double bracket_width = 1e-12;

struct Misfit {
    const std::vector<double>& log_f;
    const std::vector<double>& log_ratio;  // ln(A / M0)
    // The residual is ln(A/M0) + ln(1 + (f/fc)^2), zero wherever the spectrum matches the model
    // exactly.
    double operator()(double log_fc) const {
        double sum = 0.0;
        for (std::size_t i = 0; i < log_f.size(); ++i) {
            // ln(1 + (f/fc)^2) without losing the small ratios.
            const double r = std::log1p(std::exp(2.0 * (log_f[i] - log_fc))) + log_ratio[i];
            sum += r * r;
        }
        return sum;
    }
};

}  // namespace

std::vector<double> corner_fit_frequencies(double duration_s, double nyquist_hz) {
    std::vector<double> f;
    if (!(duration_s > 0.0) || !std::isfinite(duration_s)) return f;
    const int steps = static_cast<int>(corner_fit_decades) * corner_fit_points_per_decade;
    // With 2 decades and 20 points a decade, k runs from -40 to 40: 81 frequencies from 0.01/D to
    // 100/D. For D = 10 s that is 0.001 Hz to 10 Hz, less those above Nyquist.
    for (int k = -steps; k <= steps; ++k) {
        const double value = std::pow(10.0, static_cast<double>(k) / corner_fit_points_per_decade) / duration_s;
        if (value <= nyquist_hz) f.push_back(value);
    }
    return f;
}

double fitted_corner(const std::vector<double>& frequencies, const std::vector<double>& amplitudes, double m0) {
    // 0 means no corner, and transform_length then pads nothing.
    if (!(m0 > 0.0) || !std::isfinite(m0)) return 0.0;
    std::vector<double> log_f, log_ratio;
    for (std::size_t i = 0; i < frequencies.size() && i < amplitudes.size(); ++i)
        if (frequencies[i] > 0.0 && amplitudes[i] > amplitude_floor * m0 && std::isfinite(amplitudes[i])) {
            log_f.push_back(std::log(frequencies[i]));
            log_ratio.push_back(std::log(amplitudes[i] / m0));
        }
    if (log_f.empty()) return 0.0;
    const Misfit misfit{log_f, log_ratio};
    // Candidates from a decade below the lowest frequency to a decade above
    // the highest: a corner outside them shows as one at their end.
    const double ln10 = std::log(10.0);
    // front and back are taken as the lowest and highest frequencies, so the input is expected
    // ascending, as corner_fit_frequencies gives it.
    const double lo = log_f.front() - ln10, hi = log_f.back() + ln10;
    const double step = ln10 / scan_points_per_decade;
    double best = lo, best_value = std::numeric_limits<double>::infinity();
    for (double x = lo; x <= hi; x += step) {
        const double value = misfit(x);
        if (value < best_value) {
            best_value = value;
            best = x;
        }
    }
    // Golden sections within a step on each side of the best candidate.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    // The bracket is two scan steps wide, about 0.092 in ln fc. Shrinking by 0.618 each pass, it
    // takes about 53 passes to reach 1e-12. Each pass reuses one interior point, so it needs only
    // one new misfit.
    double a = best - step, b = best + step;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc_value = misfit(c), fd_value = misfit(d);
    while (b - a > bracket_width) {
        if (fc_value < fd_value) {
            b = d;
            d = c;
            fd_value = fc_value;
            c = b - ratio * (b - a);
            fc_value = misfit(c);
        } else {
            a = c;
            c = d;
            fc_value = fd_value;
            d = a + ratio * (b - a);
            fd_value = misfit(d);
        }
    }
    return std::exp((a + b) / 2.0);
}

double moment_rate_corner(const MomentRate& rate, const SeriesFigures& series, const SpectrumAt& amplitudes) {
    double duration = series.release_end_s - series.release_start_s;
    // Where 5 % and 95 % fall at the same time, or there is no moment, the record's whole length N
    // dt stands in.
    if (!(duration > 0.0)) duration = static_cast<double>(rate.rate.size()) * rate.dt;
    const std::vector<double> frequencies = corner_fit_frequencies(duration, 1.0 / (2.0 * rate.dt));
    if (frequencies.empty()) return 0.0;
    // M0 is the amplitude at 0 Hz, |dt sum M'|, the record's net moment.
    return fitted_corner(frequencies, amplitudes(frequencies), amplitudes({0.0}).front());
}

std::size_t transform_length(std::size_t samples, double dt, double corner_hz) {
    std::size_t n = 2;
    while (n < samples) n *= 2;
    if (!(corner_hz > 0.0) || !(dt > 0.0)) return n;
    // For example, fc = 0.5 Hz, dt = 0.01 s gives longest = 8/0.005 = 1600. Starting from 1024, n
    // doubles to 2048, and the bin width of 0.049 Hz is below fc/8 = 0.0625 Hz.
    const double longest = 1.0 / (corner_hz / static_cast<double>(bins_below_corner) * dt);  // n dt >= bins/fc
    // A record already at or past the limit gets no padding.
    const std::size_t limit = std::min(max_padded_transform, n * max_padding_factor);
    while (n < limit && static_cast<double>(n) <= longest) n *= 2;
    return n;
}

MomentSpectrum padded_sampled_spectrum(const MomentRate& rate, const SeriesFigures& series) {
    const double corner = moment_rate_corner(rate, series, [&rate](const std::vector<double>& f) { return sampled_amplitudes(rate, f); });
    MomentSpectrum spectrum = sampled_moment_spectrum(rate, transform_length(rate.rate.size(), rate.dt, corner));
    spectrum.corner_hz = corner;
    return spectrum;
}

}  // namespace exp_slipv

/*
 * A pulse is summed over time windows: window k starts k shift later and carries weight w_k.
 * Velocity and slip are weighted sums of the pulse's own values at shifted times. The spectrum is
 * the pulse's spectrum times a sum of phase factors, and amplitude is its modulus. Figures and
 * spread come from the pulse's own closed forms where they combine exactly; only the peak, the 95
 * % time and the half-amplitude frequency are searched numerically over the summed pulse.
 */
#include "source/windowed_source.hpp"

#include <cmath>

#include "source/shape_math.hpp"

namespace exp_slipv {

WindowedSource::WindowedSource(std::shared_ptr<const Source> pulse, std::vector<double> weights, double shift)
    : pulse_(std::move(pulse)), weights_(std::move(weights)), shift_(shift) {}

// Windows with zero weight are skipped, so their pulse is never evaluated; a window whose start is
// still ahead sees a negative time, where the shapes' velocity returns 0.
double WindowedSource::velocity(double t) const {
    double v = 0.0;
    for (std::size_t k = 0; k < weights_.size(); ++k)
        if (weights_[k] > 0.0) v += weights_[k] * pulse_->velocity(t - static_cast<double>(k) * shift_);
    return v;
}

// The windows' slips, weighted: each keeps its digits near its start.
double WindowedSource::slip(double t) const {
    double s = 0.0;
    for (std::size_t k = 0; k < weights_.size(); ++k)
        if (weights_[k] > 0.0) s += weights_[k] * pulse_->slip(t - static_cast<double>(k) * shift_);
    return s;
}

double WindowedSource::initial_acceleration() const {
    // Only window 0 starts at t = 0, so with a positive shift the other windows add nothing to the
    // slope there; an empty weight list gives 0.
    return weights_.empty() ? 0.0 : weights_[0] * pulse_->initial_acceleration();
}

std::complex<double> WindowedSource::spectrum(double omega) const {
    std::complex<double> phases = 0.0;
    for (std::size_t k = 0; k < weights_.size(); ++k)
        phases += weights_[k] * std::polar(1.0, -omega * static_cast<double>(k) * shift_);
    return pulse_->spectrum(omega) * phases;
}

double WindowedSource::amplitude(double omega) const { return std::abs(spectrum(omega)); }

double WindowedSource::duration() const {
    // The last window starts (count - 1) shift after the first: a pulse of length 2 in 3 windows 1
    // s apart ends at 4; an infinite pulse duration stays infinite.
    return pulse_->duration() + static_cast<double>(weights_.size() - 1) * shift_;
}

SourceFigures WindowedSource::figures() const {
    const SourceFigures one = pulse_->figures();
    double centroid = one.centroid_time;
    // Because the weights sum to 1, the centroid is the pulse's plus the weighted mean delay: a
    // triangle with T = 2, r = 0.5 (centroid 1) in windows {0.5, 0.5} 1 s apart gives 1.5.
    for (std::size_t k = 0; k < weights_.size(); ++k) centroid += weights_[k] * static_cast<double>(k) * shift_;
    // An endless pulse has no end to search to, so the searches stop at a multiple of its 95 %
    // time plus all the windows' delays.
    const double end = std::isfinite(duration()) ? duration() : 50.0 * (one.rise_time_95 + shift_ * weights_.size());
    const double peak = shape_math::peak_time(*this, 0.0, end);
    return {peak, velocity(peak), centroid, shape_math::slip_time(*this, 0.95, end),
            shape_math::half_amplitude_frequency(*this, end)};
}

// The pulse's spread, and the windows' own about their weighted mean.
TimeSpread WindowedSource::spread() const {
    const TimeSpread one = pulse_->spread();
    double mean = 0.0;
    for (std::size_t k = 0; k < weights_.size(); ++k) mean += weights_[k] * static_cast<double>(k) * shift_;
    // The total variance is the pulse's variance plus the variance of the delays about their mean.
    // For the triangle above that is 1/6 + 0.25 = 5/12.
    double variance = one.deviation * one.deviation;
    for (std::size_t k = 0; k < weights_.size(); ++k) {
        const double d = static_cast<double>(k) * shift_ - mean;
        variance += weights_[k] * d * d;
    }
    return {one.centroid + mean, std::sqrt(variance)};
}

std::string WindowedSource::name() const { return pulse_->name() + " in " + std::to_string(weights_.size()) + " windows"; }

std::vector<SourceParameter> WindowedSource::parameters() const {
    std::vector<SourceParameter> list = pulse_->parameters();
    list.push_back({" Window shift(s) =", shift_, "shift", "s"});
    return list;
}

}  // namespace exp_slipv

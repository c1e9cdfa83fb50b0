#include "source/recorded_pulse.hpp"

#include <algorithm>
#include <cmath>

#include "source/shape_math.hpp"

namespace exp_slipv {

namespace {

using Complex = std::complex<double>;

// Below this |omega dt| the half hat's transform is summed as a series,
// where its closed form would cancel; the series' terms fall faster than
// 1/(n+2)! there, so that 24 of them reach the last bit.
constexpr double series_limit = 1.0;
constexpr int series_terms = 24;

// The integral of (1 - u) e^(-i x u) over u in [0, 1]: the first sample's
// half hat, which starts at t = 0.  (e^z - 1 - z) / z^2 with z = -i x.
Complex half_hat(double x) {
    const Complex z(0.0, -x);
    if (std::fabs(x) < series_limit) {
        Complex sum = 0.0, term = 0.5;  // z^n / (n + 2)!
        for (int n = 0; n < series_terms; ++n) {
            sum += term;
            term *= z / static_cast<double>(n + 3);
        }
        return sum;
    }
    return (shape_math::exp_ratio(z) - 1.0) / z;
}

}  // namespace

RecordedPulse::RecordedPulse(std::vector<double> samples, double dt, double written_slip) : dt_(dt) {
    recorded_ = samples;
    for (double& w : recorded_) w /= written_slip;
    nodes_ = std::move(samples);
    if (nodes_.empty() || nodes_.back() != 0.0) nodes_.push_back(0.0);
    // The lines' integral: every full hat dt w_k, the first half of one.
    double sum = 0.5 * nodes_.front();
    for (std::size_t k = 1; k < nodes_.size(); ++k) sum += nodes_[k];
    integral_ = dt * sum;
    for (double& w : nodes_) w /= integral_;
    before_.assign(nodes_.size(), 0.0);
    for (std::size_t k = 1; k < nodes_.size(); ++k) before_[k] = before_[k - 1] + 0.5 * dt * (nodes_[k - 1] + nodes_[k]);
}

double RecordedPulse::velocity(double t) const {
    if (!(t >= 0.0) || t >= duration()) return 0.0;
    const double x = t / dt_;
    const auto k = std::min(static_cast<std::size_t>(x), nodes_.size() - 2);
    const double f = x - static_cast<double>(k);
    return nodes_[k] + f * (nodes_[k + 1] - nodes_[k]);
}

double RecordedPulse::slip(double t) const {
    if (!(t > 0.0)) return 0.0;
    if (t >= duration()) return before_.back();
    const double x = t / dt_;
    const auto k = std::min(static_cast<std::size_t>(x), nodes_.size() - 2);
    const double f = x - static_cast<double>(k);
    return before_[k] + dt_ * f * (nodes_[k] + 0.5 * f * (nodes_[k + 1] - nodes_[k]));
}

double RecordedPulse::initial_acceleration() const { return (nodes_[1] - nodes_[0]) / dt_; }

// Each later sample a whole hat, dt sinc^2(x/2) e^(-i k x), and the first
// the half of one: dt (sinc^2(x/2) sum_k>0 w_k e^(-i k x) + w_0 H(x)).
Complex RecordedPulse::spectrum(double omega) const {
    const double x = omega * dt_;
    const Complex step = std::polar(1.0, -x);
    Complex sum = 0.0;  // by Horner's rule, from the last sample
    for (std::size_t k = nodes_.size() - 1; k >= 1; --k) sum = (sum + nodes_[k]) * step;
    const double s = shape_math::sinc(0.5 * x);
    return dt_ * (s * s * sum + nodes_.front() * half_hat(x));
}

double RecordedPulse::amplitude(double omega) const { return std::abs(spectrum(omega)); }

double RecordedPulse::duration() const { return static_cast<double>(nodes_.size() - 1) * dt_; }

const std::vector<double>* RecordedPulse::recorded_samples(double dt) const { return dt == dt_ ? &recorded_ : nullptr; }

// The lines' moments, hat by hat: a whole hat at k dt has first moment
// k dt^2 and second dt^3 (k^2 + 1/6); the first half hat dt^2/6 and dt^3/12.
TimeSpread RecordedPulse::spread() const {
    double first = nodes_.front() / 6.0, second = nodes_.front() / 12.0;
    for (std::size_t k = 1; k < nodes_.size(); ++k) {
        const double x = static_cast<double>(k);
        first += nodes_[k] * x;
        second += nodes_[k] * (x * x + 1.0 / 6.0);
    }
    const double mean = first * dt_ * dt_;
    return {mean, std::sqrt(std::fmax(second * dt_ * dt_ * dt_ - mean * mean, 0.0))};
}

SourceFigures RecordedPulse::figures() const {
    SourceFigures f;
    const auto peak = std::max_element(nodes_.begin(), nodes_.end());
    f.peak_time = static_cast<double>(peak - nodes_.begin()) * dt_;
    f.peak_velocity = *peak;
    // The lines' first moment, hat by hat: k dt for a whole one, dt/3 for
    // the first half.
    double centroid = nodes_.front() * dt_ / 6.0;
    for (std::size_t k = 1; k < nodes_.size(); ++k) centroid += nodes_[k] * static_cast<double>(k) * dt_;
    f.centroid_time = centroid * dt_;
    f.rise_time_95 = shape_math::slip_time(*this, 0.95, duration());
    // A record has no corner of its own; where it has one, the spectrum's
    // picture shows it.
    f.half_amplitude_frequency = 0.0;
    return f;
}

std::vector<SourceParameter> RecordedPulse::parameters() const {
    return {{" dt(s) =", dt_, "dt", "s"}, {" Samples =", static_cast<double>(recorded_.size()), "samples", "1"}};
}

}  // namespace exp_slipv

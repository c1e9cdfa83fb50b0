// The Hann pulse (raised cosine): v = (1 - cos(2 pi t/T))/T on [0, T].
#include <cmath>
#include <algorithm>
#include <memory>
#include <numbers>
#include <vector>

#include "source/shape.hpp"
#include "source/shape_math.hpp"

namespace exp_slipv {

namespace {

using std::numbers::pi;
// Nearer the removable point u = 2 pi than this, |V| takes the form in
// d = 2 pi - u.
constexpr double removable_band = 1.0;
// A sampler's first samples after the onset: the lag's sine there is near
// the table's, and their difference is formed directly.
constexpr std::int64_t direct_samples = 3;
// Below this phi the slip is x - sin x's series; above it phi - sin phi
// from the angle sum loses under four bits (sin 1 = 0.84).
constexpr double slip_series_below = 1.0;

// sin and cos of pi x/T, each from the nearer end of the pulse so that both
// keep their relative precision near T.
struct HalfTurn {
    double sin, cos;
};
HalfTurn half_turn(double x, double t) {
    if (x <= t / 2.0) return {std::sin(pi * (x / t)), std::cos(pi * (x / t))};
    const double rest = t - x;
    return {std::sin(pi * (rest / t)), -std::cos(pi * (rest / t))};
}

// v = 2 sin^2(pi t/T)/T and s = (phi - sin phi)/(2 pi), phi = 2 pi t/T,
// with sin(pi t/T) and cos(pi t/T) for t = j dt - lag from the table's
// sin and cos of pi j dt/T and the lag's, by angle addition: near T both
// products have one sign, so nothing cancels; near 0 the first
// direct_samples are the closed forms themselves.
class HannSampler final : public ShiftedSampler {
public:
    HannSampler(const Source& pulse, double t, double dt) : pulse_(pulse), t_(t), dt_(dt) {
        const auto last = static_cast<std::int64_t>(std::floor(t / dt)) + 1;
        for (std::int64_t j = 0; j <= last; ++j) table_.push_back(half_turn(std::min(sample_time(j, dt), t), t));
    }
    void add(double lag, std::int64_t first, std::size_t count, double m0, double* rate, double* moment) const override {
        const double sb = std::sin(pi * (lag / t_)), cb = std::cos(pi * (lag / t_));
        for (std::size_t n = 0; n < count; ++n) {
            const std::int64_t j = first + static_cast<std::int64_t>(n);
            const double time = sample_time(j, dt_) - lag;
            if (j < direct_samples || time <= 0.0 || time >= t_ || j >= static_cast<std::int64_t>(table_.size())) {
                rate[n] += m0 * pulse_.velocity(time);
                moment[n] += m0 * pulse_.slip(time);
                continue;
            }
            const HalfTurn& a = table_[static_cast<std::size_t>(j)];
            const double s = a.sin * cb - a.cos * sb, c = a.cos * cb + a.sin * sb;
            rate[n] += m0 * (2.0 * s * s / t_);
            const double phi = 2.0 * pi * (time / t_);
            const double slip = phi < slip_series_below ? shape_math::x_minus_sin_small(phi) : phi - 2.0 * s * c;
            moment[n] += m0 * (slip / (2.0 * pi));
        }
    }

private:
    const Source& pulse_;
    double t_, dt_;
    std::vector<HalfTurn> table_;
};

class HannSource final : public Source {
public:
    explicit HannSource(double duration) : t_(duration) {}

    // 2 sin^2(pi t/T)/T: no cancellation near the ends.
    double velocity(double t) const override {
        if (t < 0.0 || t > t_) return 0.0;
        // Measured from the nearer end, as for the half sine.
        const double from_end = t <= t_ / 2.0 ? t : t_ - t;
        const double s = std::sin(pi * (from_end / t_));
        return 2.0 * s * s / t_;
    }
    // t/T - sin(2 pi t/T)/(2 pi) = (phi - sin phi)/(2 pi), phi = 2 pi t/T.
    double slip(double t) const override {
        if (t <= 0.0) return 0.0;
        if (t >= t_) return 1.0;
        return shape_math::x_minus_sin(2.0 * pi * (t / t_)) / (2.0 * pi);
    }
    double initial_acceleration() const override { return 0.0; }  // v grows as t^2
    std::unique_ptr<ShiftedSampler> shifted_sampler(double dt, double /*until*/) const override {
        return std::make_unique<HannSampler>(*this, t_, dt);
    }
    // |V| = |sinc(u/2)| / |1 - (u/2 pi)^2|, u = omega T.  Near u = 2 pi,
    // with d = 2 pi - u: sin(u/2) = sin(d/2) and 1 - (u/2pi)^2 =
    // d (2 pi + u)/(4 pi^2), so |V| = 4 pi^2 |sinc(d/2)| / (u (2 pi + u)),
    // which is 1/2 at u = 2 pi.
    double amplitude(double omega) const override { return std::fabs(symmetric_part(omega)); }
    // Symmetric about T/2: e^(-i omega T/2) times the signed form above.
    std::complex<double> spectrum(double omega) const override {
        return std::polar(1.0, -omega * t_ / 2.0) * symmetric_part(omega);
    }
    double duration() const override { return t_; }
    // T/2, and T sqrt(1/12 - 1/(2 pi^2)).
    TimeSpread spread() const override { return {t_ / 2.0, t_ * std::sqrt(1.0 / 12.0 - 1.0 / (2.0 * pi * pi))}; }
    SourceFigures figures() const override {
        return {t_ / 2.0, 2.0 / t_, t_ / 2.0, shape_math::slip_time(*this, 0.95, t_),
                shape_math::half_amplitude_frequency(*this, t_)};
    }
    std::string name() const override { return "hann"; }
    std::vector<SourceParameter> parameters() const override { return {{" Duration(s) =", t_, "duration", "s"}}; }

private:
    // sinc(u/2) / (1 - (u/2 pi)^2), or its form in d near u = 2 pi: real,
    // even in omega.
    double symmetric_part(double omega) const {
        const double u = std::fabs(omega) * t_;
        const double d = 2.0 * pi - u;
        if (std::fabs(d) < removable_band) return 4.0 * pi * pi * shape_math::sinc(d / 2.0) / (u * (2.0 * pi + u));
        const double r = u / (2.0 * pi);
        return shape_math::sinc(u / 2.0) / ((1.0 - r) * (1.0 + r));
    }
    double t_;
};

class HannShape final : public Shape {
public:
    std::string_view name() const override { return "hann"; }
    std::string_view formula() const override { return "v = (1 - cos(2 pi t/T))/T on [0, T]"; }
    int rank() const override { return 5; }
    std::vector<ShapeOption> options() const override {
        return {{"duration", "SECONDS", "the length T (default 1 s)"},
                {"rise-time", "SECONDS", "time to 95 % of slip: T = SECONDS/0.79804"}};
    }
    MadeSource make(const ShapeValues& values) const override {
        const double factor = rise_time_factor_of(HannSource(1.0), 1.0);
        return source_of_scale<HannSource>(values, {direct_time("duration"), scale_from_rise_time(factor)}, "T", 1.0);
    }
};

const HannShape shape;
const bool registered = register_shape(shape);

}  // namespace

}  // namespace exp_slipv

// The source: one pulse shape with its closed forms, in one home for every
// file of a run (slip file, spectrum file, exports, report).  A shape is a
// Source; adding one touches no file that uses it.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "source/shifted_sampler.hpp"

namespace exp_slipv {

// Figures of the closed form, each in its unit.
struct SourceFigures {
    double peak_time = 0.0;                 // s, where v is largest
    double peak_velocity = 0.0;             // 1/s
    double centroid_time = 0.0;             // s, the integral of t v
    double rise_time_95 = 0.0;              // s, where s reaches 0.95
    double half_amplitude_frequency = 0.0;  // Hz, where |V| falls to 1/2
};

// The pulse's place and width in time, v taken as a weight: its centroid,
// the integral of t v, and its standard deviation, the square root of the
// integral of (t - centroid)^2 v.  A Gaussian stands for the pulse best
// where it shares these two.
struct TimeSpread {
    double centroid = 0.0;   // s
    double deviation = 0.0;  // s
};

// A parameter of the source as the transcript shows it: " Tau(s) =", 1.0.
struct SourceParameter {
    std::string label;
    double value = 0.0;
    std::string name;   // short, for file headers and the SAC header: "tau"
    std::string unit;   // "s"
};

// A figure that only some shapes have, for the report: what cutting a
// Gaussian at t = 0 costs, say.
struct SourceNote {
    std::string label;  // " Area cut off at t = 0 (unit slip) ="
    double value = 0.0;
    std::string key;    // "cut_area"
};

// The time of sample k (from 0), as every column and formula takes it.
inline double sample_time(std::int64_t k, double dt) { return static_cast<double>(k) * dt; }

class Source {
public:
    virtual ~Source() = default;

    // The slip rate v(t), of unit area, as the slip file samples it.
    virtual double velocity(double t) const = 0;
    // The samples v(sample_time(k, dt)), k = 0 .. n-1.  A shape may sample
    // in a loop of its own, where its velocity is called directly.
    virtual void sample(double* v, std::int64_t n, double dt) const {
        for (std::int64_t k = 0; k < n; ++k) v[k] = velocity(sample_time(k, dt));
    }
    // The slip s(t), the integral of v from 0 to t, to full relative
    // precision for every t > 0 (no cancellation near 0 or near 1).
    virtual double slip(double t) const = 0;
    // dv/dt at t = 0 from the right: the slip file's first acceleration.
    virtual double initial_acceleration() const = 0;
    // |V(omega)| of the closed form, V the Fourier transform of v.
    virtual double amplitude(double omega) const = 0;
    // V(omega) itself, the integral of v(t) e^(-i omega t): what a sum of
    // pulses that start at different times needs, phases and all.  Without
    // cancellation wherever amplitude() has none; |spectrum| = amplitude.
    virtual std::complex<double> spectrum(double omega) const = 0;

    // The time after which v is zero: the end of a pulse of finite
    // duration, infinity for one that never ends.
    virtual double duration() const { return std::numeric_limits<double>::infinity(); }
    // Whether v never reaches 0 for good, so that a record of it is cut
    // where the slip is complete enough; a finite duration() may then be
    // only where v falls below every double.
    virtual bool endless() const { return !std::isfinite(duration()); }
    // Whether v may fall below 0 and mean it, as a rate read from a file
    // may; a closed form's v below 0 is only rounding.
    virtual bool may_reverse() const { return false; }
    // Its samples at grid times less a lag, from tables over the grid up to
    // the time `until` that many subfaults share; none where the shape has
    // no such form (its velocity and slip are then called at each time).
    virtual std::unique_ptr<ShiftedSampler> shifted_sampler(double /*dt*/, double /*until*/) const { return nullptr; }
    // The samples at dt that the pulse carries as a file wrote them, each
    // divided by the slip they stand for, for a writer that passes them on
    // unchanged; none for a closed form, or at another dt.
    virtual const std::vector<double>* recorded_samples(double /*dt*/) const { return nullptr; }

    // The exact transform of the samples v(k dt), k = 0 .. n-1, as the
    // spectrum file scales it: dt sum_k v(k dt) e^(-i omega k dt); n = 0 for
    // the endless record, k = 0, 1, ...  Only shapes with a closed form for
    // it give one; the others leave it to a sum of the samples.
    virtual std::optional<std::complex<double>> sampled_spectrum(double /*omega*/, double /*dt*/,
                                                                 std::int64_t /*n*/) const {
        return std::nullopt;
    }

    virtual SourceFigures figures() const = 0;
    // By default from the slip, whose integrals converge where v has kinks
    // or steep edges: the centroid is the integral of 1 - s, the second
    // moment that of 2 t (1 - s).  Shapes with a closed form give it.
    virtual TimeSpread spread() const;
    // Figures only this shape has.
    virtual std::vector<SourceNote> notes() const { return {}; }

    // The shape's name as --shape takes it ("brune") and its parameters, in
    // transcript order.
    virtual std::string name() const = 0;
    virtual std::vector<SourceParameter> parameters() const = 0;
};

}  // namespace exp_slipv

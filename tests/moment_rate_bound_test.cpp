// The moment rate of pulses many subfaults share (summed from tables over
// the grid and each onset's lag) against long-double closed forms at the
// exact times k dt - t0 worked out here: every sample within the stated
// units of the last place of its scale (the active pulses' peak rates, the
// started pulses' whole moments), and in the pulses' bulk within a few
// units of the value itself; the same bits on one thread and on two.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "rupture/moment_rate.hpp"
#include "rupture/pulse_plan.hpp"
#include "source/shape.hpp"
#include "source/shape_math.hpp"

namespace {

using exp_slipv::Subfault;
using L = long double;
constexpr L pi = 3.141592653589793238462643383279502884L;
constexpr double unit = 0x1p-52;  // one unit in the last place of 1

std::shared_ptr<const exp_slipv::Source> pulse(const char* shape, const char* option, const char* value) {
    exp_slipv::ShapeValues values;
    values.set(option, value);
    return std::get<std::shared_ptr<const exp_slipv::Source>>(exp_slipv::find_shape(shape)->make(values));
}

struct Pulse {
    const char* shape;
    const char* option;
    const char* value;
    L scale;  // T or tau
};

// The closed forms, in long double: v, s and the peak rate.
L rate_of(const Pulse& p, L t) {
    if (t <= 0) return 0;
    if (p.shape[0] == 'h') return t >= p.scale ? 0 : (1 - std::cos(2 * pi * t / p.scale)) / p.scale;
    return t / (p.scale * p.scale) * std::exp(-t / p.scale);
}
L slip_of(const Pulse& p, L t) {
    if (t <= 0) return 0;
    if (p.shape[0] == 'h') {
        if (t >= p.scale) return 1;
        const L phi = 2 * pi * t / p.scale;
        return (phi - std::sin(phi)) / (2 * pi);
    }
    const L x = t / p.scale;
    return -std::expm1(-x) - x * std::exp(-x);
}
L peak_of(const Pulse& p) { return p.shape[0] == 'h' ? 2 / p.scale : 1 / (std::exp(1.0L) * p.scale); }

TEST(MomentRate, SharedPulsesWithinTheBoundOfTheClosedForms) {
    const Pulse pulses[] = {{"hann", "duration", "2", 2}, {"brune", "tau", "0.3", 0.3L}};
    for (const Pulse& p : pulses) {
        const auto source = pulse(p.shape, p.option, p.value);
        exp_slipv::RuptureModel model;
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> onset(0.0, 6.0), slip(0.2, 3.0);
        for (int i = 0; i < 60; ++i) {
            Subfault s;
            s.area_m2 = 4e6;
            s.slip_m = slip(random);
            // Random onsets, and some on the grid and a hair off it.
            s.onset_s = i % 5 == 0 ? 0.01 * i : i % 5 == 1 ? 0.01 * i + 1e-13 : onset(random);
            s.rigidity_pa = 3.3e10;
            s.source = source;
            s.line = i + 2;
            model.subfaults.push_back(s);
        }
        model.segments = {1};
        const exp_slipv::PulsePlans plans(model, 0.01, 1);
        const exp_slipv::MomentRate one = exp_slipv::moment_rate(model, plans, 1);
        const exp_slipv::MomentRate two = exp_slipv::moment_rate(model, plans, 2);
        ASSERT_EQ(one.rate.size(), two.rate.size());
        const L end = plans.of(*source).end_time();
        L worst_rate = 0, worst_moment = 0, worst_bulk = 0;
        for (std::size_t k = 0; k < one.rate.size(); ++k) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(one.rate[k]), std::bit_cast<std::uint64_t>(two.rate[k])) << k;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(one.moment[k]), std::bit_cast<std::uint64_t>(two.moment[k])) << k;
            L rate = 0, moment = 0, rate_scale = 0, moment_scale = 0;
            for (const Subfault& s : model.subfaults) {
                const L t = static_cast<L>(k) * static_cast<L>(0.01) - static_cast<L>(s.onset_s);
                const L m0 = static_cast<L>(s.moment_nm());
                if (t < 0) continue;
                moment_scale += m0;
                // A pulse counted whole once its record ends.
                moment += t > end ? m0 : m0 * slip_of(p, t);
                if (t <= end) {
                    rate += m0 * rate_of(p, t);
                    rate_scale += m0 * peak_of(p);
                }
            }
            if (rate_scale > 0) {
                const L error = std::fabs(one.rate[k] - rate) / rate_scale;
                worst_rate = std::max(worst_rate, error);
                EXPECT_LE(error, exp_slipv::shifted_sample_ulps * unit) << p.shape << ", sample " << k;
                if (rate > rate_scale / 20) worst_bulk = std::max(worst_bulk, std::fabs(one.rate[k] - rate) / rate);
            }
            if (moment_scale > 0) {
                const L error = std::fabs(one.moment[k] - moment) / moment_scale;
                worst_moment = std::max(worst_moment, error);
                EXPECT_LE(error, exp_slipv::shifted_sample_ulps * unit) << p.shape << ", sample " << k;
            }
        }
        EXPECT_LE(worst_bulk, 8 * unit) << p.shape;
        std::printf("%s: rate %.2Lf, moment %.2Lf units of their scales; the bulk's rate %.2Lf units of itself\n", p.shape,
                    worst_rate / unit, worst_moment / unit, worst_bulk / unit);
    }
}

// x - sin x by its fixed polynomial, which the Hann pulse's shared samples
// use below 1, against long double from 1e-100 to 1, both signs.
TEST(MomentRate, TheSmallArgumentPolynomialIsWithinAFewUnits) {
    long double worst = 0;
    for (int k = 0; k <= 2000; ++k) {
        const double x = std::pow(10.0, -100.0 + 0.05 * k) * (k % 2 == 0 ? 1.0 : -1.0);
        const long double xl = x;
        // The series in long double: no cancellation, 30 terms.
        long double term = xl * xl * xl / 6, want = 0;
        for (int n = 3; n < 64; n += 2) {
            want += term;
            term *= -xl * xl / ((n + 1) * (n + 2));
        }
        const long double error = std::fabs(exp_slipv::shape_math::x_minus_sin_small(x) - want) / std::fabs(want);
        worst = std::max(worst, error);
        ASSERT_LE(error, 4 * unit) << "x = " << x;
    }
    std::printf("x - sin x below 1: %.2Lf units\n", worst / unit);
}

}  // namespace

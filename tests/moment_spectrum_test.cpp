// The rupture's closed-form moment-rate spectrum against a sum worked out
// here, one subfault at a time: |sum over pulses of V(omega) times the sum
// over their subfaults of M0 e^(-i omega t0)|, each phase exact at a block's
// first bin and stepped by e^(-i d_omega t0) across the block, as the
// program says it sums.  The program advances several subfaults together;
// its bins must still be these sums to the last bit, for any count of
// subfaults (not only whole groups) and any thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

#include "moment/moment_series.hpp"
#include "rupture/moment_rate.hpp"
#include "source/shape.hpp"

namespace {

using exp_slipv::Subfault;
using Complex = std::complex<double>;

constexpr std::size_t block = 32;  // the bins a phase is stepped across

std::shared_ptr<const exp_slipv::Source> pulse(const char* shape, const char* option, const char* value) {
    exp_slipv::ShapeValues values;
    values.set(option, value);
    const auto made = exp_slipv::find_shape(shape)->make(values);
    return std::get<std::shared_ptr<const exp_slipv::Source>>(made);
}

exp_slipv::RuptureModel model_of(std::size_t count) {
    exp_slipv::RuptureModel model;
    const auto hann = pulse("hann", "duration", "2");
    const auto brune = pulse("brune", "tau", "0.3");
    for (std::size_t k = 0; k < count; ++k) {
        Subfault s;
        s.area_m2 = 1e6 * (1.0 + 0.01 * static_cast<double>(k));
        s.slip_m = 0.5 + 0.37 * std::sin(static_cast<double>(k));
        s.onset_s = 0.173 * static_cast<double>(k * k % 29);
        s.rigidity_pa = 3e10;
        s.source = k % 3 == 2 ? brune : hann;  // two pulses, interleaved
        model.subfaults.push_back(s);
    }
    model.segments = {1};
    return model;
}

// The sum one subfault at a time, in the model's order within each pulse,
// the pulses in order of first use.
std::vector<double> expected(const exp_slipv::RuptureModel& model, double df, std::size_t bins) {
    std::vector<const exp_slipv::Source*> pulses;
    for (const Subfault& s : model.subfaults)
        if (std::find(pulses.begin(), pulses.end(), s.source.get()) == pulses.end()) pulses.push_back(s.source.get());
    std::vector<double> out(bins);
    for (std::size_t first = 0; first < bins; first += block) {
        const std::size_t count = std::min(block, bins - first);
        const double omega0 = 2.0 * std::numbers::pi * (static_cast<double>(first) * df);
        std::vector<Complex> total(count, 0.0);
        for (const exp_slipv::Source* p : pulses) {
            std::vector<Complex> phases(count, 0.0);
            for (const Subfault& s : model.subfaults) {
                if (s.source.get() != p) continue;
                Complex z = s.moment_nm() * std::polar(1.0, -omega0 * s.onset_s);
                const Complex step = std::polar(1.0, -2.0 * std::numbers::pi * df * s.onset_s);
                for (std::size_t j = 0; j < count; ++j) {
                    phases[j] += z;
                    z *= step;
                }
            }
            for (std::size_t j = 0; j < count; ++j) {
                const double omega = 2.0 * std::numbers::pi * (static_cast<double>(first + j) * df);
                total[j] += p->spectrum(omega) * phases[j];
            }
        }
        for (std::size_t j = 0; j < count; ++j) out[first + j] = std::abs(total[j]);
    }
    return out;
}

TEST(MomentSpectrum, TheClosedFormIsTheSumOneSubfaultAtATimeToTheBit) {
    for (std::size_t count : {1u, 3u, 4u, 7u, 13u, 40u}) {
        const exp_slipv::RuptureModel model = model_of(count);
        exp_slipv::MomentRate rate;
        rate.dt = 0.01;
        rate.rate.assign(1000, 0.0);
        rate.moment.assign(1000, 0.0);
        rate.rate[10] = 1.0;
        for (int threads : {1, 2, 3}) {
            const exp_slipv::MomentSpectrum got = exp_slipv::moment_spectrum(model, rate, exp_slipv::series_figures(rate), threads);
            const std::vector<double> want = expected(model, got.df, got.sampled.size());
            ASSERT_EQ(got.closed.size(), want.size());
            for (std::size_t j = 0; j < want.size(); ++j)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(got.closed[j]), std::bit_cast<std::uint64_t>(want[j]))
                    << count << " subfaults, " << threads << " threads, bin " << j << ": " << got.closed[j] << " against "
                    << want[j];
        }
    }
}

}  // namespace

// The onsets' phases summed by transforms against long-double sums worked
// out here term by term: within the stated bound of sum |M0| at every bin,
// for random onsets, onsets on the grid and halfway between its points,
// and the last onset the record allows; the same bits on any thread count.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "rupture/onset_phases.hpp"

namespace {

using Terms = std::vector<std::pair<double, double>>;
using LongComplex = std::complex<long double>;

LongComplex exact_sum(const Terms& terms, std::size_t j, std::size_t n, double dt) {
    const long double pi = 3.141592653589793238462643383279502884L;
    LongComplex sum = 0;
    for (const auto& [m0, onset] : terms) {
        // The phase reduced by whole turns first: omega t = 2 pi (j t/(n dt)).
        long double turns = static_cast<long double>(j) * static_cast<long double>(onset) /
                            (static_cast<long double>(n) * static_cast<long double>(dt));
        turns -= std::floor(turns);
        sum += static_cast<long double>(m0) * std::polar(1.0L, -2 * pi * turns);
    }
    return sum;
}

Terms random_terms(std::size_t count, std::size_t n, double dt, unsigned seed) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Terms terms;
    for (std::size_t i = 0; i < count; ++i) {
        const double onset = unit(random) * static_cast<double>(n) * dt * 0.999;
        // Moments over five decades, one term in ten negative (a rate read
        // from a file may reverse).
        const double m0 = std::pow(10.0, 15.0 + 5.0 * unit(random)) * (i % 10 == 9 ? -1.0 : 1.0);
        terms.emplace_back(m0, onset);
    }
    return terms;
}

struct Case {
    const char* what;
    std::size_t n;
    double dt;
    Terms terms;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    out.push_back({"one onset", 64, 0.01, {{3e17, 0.123456789}}});
    out.push_back({"300 random onsets", 4096, 0.01, random_terms(300, 4096, 0.01, 1)});
    out.push_back({"1,000 random onsets, dt 0.025", 16384, 0.025, random_terms(1000, 16384, 0.025, 2)});
    Terms edges;
    for (int k = 0; k < 200; ++k) {
        const double dt = 0.004;
        edges.emplace_back(1e18, 2.0 * dt * k);                     // on the grid
        edges.emplace_back(2e18, 2.0 * dt * k + dt);                // halfway: rest +-dt
        edges.emplace_back(5e17, 2.0 * dt * k + dt * (1 - 1e-12));  // just short of halfway
    }
    edges.emplace_back(1e18, 4096 * 0.004 - 1e-9);  // the last onset: rounds to point n/2, that is 0
    out.push_back({"onsets on the grid, halfway and at its end", 4096, 0.004, edges});
    return out;
}

TEST(OnsetPhases, EveryBinWithinTheBoundOfTheExactSum) {
    for (const Case& c : cases()) {
        const auto got = exp_slipv::onset_phase_sums(c.terms, c.n, c.dt, 1);
        ASSERT_EQ(got.size(), c.n / 2 + 1) << c.what;
        long double scale = 0;
        for (const auto& [m0, onset] : c.terms) scale += std::fabs(static_cast<long double>(m0));
        long double worst = 0;
        for (std::size_t j = 0; j < got.size(); ++j) {
            const LongComplex want = exact_sum(c.terms, j, c.n, c.dt);
            const long double error = std::abs(LongComplex(got[j].real(), got[j].imag()) - want) / scale;
            worst = std::max(worst, error);
            ASSERT_LE(error, exp_slipv::onset_phase_bound) << c.what << ", bin " << j;
        }
        std::printf("%s: largest error %.3Lg of sum |M0|\n", c.what, worst);
    }
}

TEST(OnsetPhases, TheSameBitsOnAnyThreadCount) {
    for (const Case& c : cases()) {
        const auto one = exp_slipv::onset_phase_sums(c.terms, c.n, c.dt, 1);
        for (int threads : {2, 3}) {
            const auto more = exp_slipv::onset_phase_sums(c.terms, c.n, c.dt, threads);
            for (std::size_t j = 0; j < one.size(); ++j) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(one[j].real()), std::bit_cast<std::uint64_t>(more[j].real())) << c.what;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(one[j].imag()), std::bit_cast<std::uint64_t>(more[j].imag())) << c.what;
            }
        }
    }
}

// The gathered onsets at frequencies that are not bins (the corner fit's,
// 20 a decade), up to the highest they were gathered for, against the
// long-double sums.
TEST(OnsetPhases, GatheredOnsetsAtAnyFrequencyWithinTheBound) {
    const Terms terms = random_terms(3000, 4096, 0.01, 3);
    const double max_omega = 2 * std::numbers::pi * 12.5;
    const exp_slipv::GriddedOnsets gridded(terms, max_omega);
    EXPECT_TRUE(gridded.pays());
    long double scale = 0;
    for (const auto& [m0, onset] : terms) scale += std::fabs(static_cast<long double>(m0));
    long double worst = 0;
    for (int k = 0; k <= 80; ++k) {
        const double omega = max_omega * std::pow(10.0, -k / 20.0);
        ASSERT_TRUE(gridded.covers(omega));
        const std::complex<double> got = gridded.at(omega);
        const long double pi = 3.141592653589793238462643383279502884L;
        LongComplex want = 0;
        for (const auto& [m0, onset] : terms) {
            long double turns = static_cast<long double>(omega) * static_cast<long double>(onset) / (2 * pi);
            turns -= std::floor(turns);
            want += static_cast<long double>(m0) * std::polar(1.0L, -2 * pi * turns);
        }
        const long double error = std::abs(LongComplex(got.real(), got.imag()) - want) / scale;
        worst = std::max(worst, error);
        EXPECT_LE(error, exp_slipv::onset_phase_bound) << "omega " << omega;
    }
    EXPECT_FALSE(gridded.covers(max_omega * 1.001));
    std::printf("gathered: largest error %.3Lg of sum |M0|\n", worst);
}

}  // namespace

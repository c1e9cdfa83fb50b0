// A pulse given by samples: the straight lines through them, down to 0 one
// step after a last sample above 0.  Its closed forms against long-double
// sums over the lines worked out here, segment by segment, and at the
// lowest frequencies against the moments of t.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "source/recorded_pulse.hpp"

namespace {

using L = long double;
using LC = std::complex<L>;

// The first sample above 0 (a jump at t = 0) and the last (a closing line).
const std::vector<double> samples = {0.3, 2.0, 5.0, 3.5, 1.0, 0.2};
constexpr double dt = 0.1;

// The nodes with the closing 0, and the lines' area.
std::vector<L> nodes() {
    std::vector<L> w(samples.begin(), samples.end());
    w.push_back(0.0L);
    return w;
}
L area() {
    const std::vector<L> w = nodes();
    L a = 0.0L;
    for (std::size_t k = 0; k + 1 < w.size(); ++k) a += 0.5L * dt * (w[k] + w[k + 1]);
    return a;
}

// The integral of the line from (a, p) to (a + h, q) times e^(-i omega t).
LC segment(L a, L h, L p, L q, L omega) {
    const LC z(0.0L, -omega);
    const LC e = std::exp(z * h);
    const L s = (q - p) / h;
    return std::exp(z * a) * (p * (e - 1.0L) / z + s * (h * e / z - (e - 1.0L) / (z * z)));
}

LC reference_spectrum(L omega) {
    const std::vector<L> w = nodes();
    LC sum = 0.0L;
    for (std::size_t k = 0; k + 1 < w.size(); ++k) sum += segment(static_cast<L>(k) * dt, dt, w[k], w[k + 1], omega);
    return sum / area();
}

// The integral of t^n over the lines, for the lowest frequencies.
L moment(int n) {
    const std::vector<L> w = nodes();
    L sum = 0.0L;
    constexpr int pieces = 2000;  // Simpson's rule is exact for the cubics met here
    for (std::size_t k = 0; k + 1 < w.size(); ++k)
        for (int j = 0; j < pieces; ++j) {
            const L a = (static_cast<L>(k) + static_cast<L>(j) / pieces) * dt, h = dt / pieces;
            const auto f = [&](L t) {
                const L x = (t - static_cast<L>(k) * dt) / dt;
                return std::pow(t, n) * (w[k] + x * (w[k + 1] - w[k]));
            };
            sum += h / 6.0L * (f(a) + 4.0L * f(a + h / 2.0L) + f(a + h));
        }
    return sum / area();
}

TEST(RecordedPulse, TheLinesHaveUnitAreaAndTheirSlipIsTheirIntegral) {
    const exp_slipv::RecordedPulse pulse(samples, dt, 1.0);
    EXPECT_DOUBLE_EQ(pulse.duration(), 6 * dt) << "a closing line after the last sample";
    EXPECT_NEAR(pulse.slip(pulse.duration()), 1.0, 1e-15);
    EXPECT_EQ(pulse.velocity(-1e-300), 0.0);
    EXPECT_EQ(pulse.velocity(pulse.duration()), 0.0);
    const L a = area();
    EXPECT_NEAR(pulse.velocity(0.0), static_cast<double>(0.3L / a), 1e-15);
    EXPECT_NEAR(pulse.velocity(0.25), static_cast<double>((5.0L + 0.5L * (3.5L - 5.0L)) / a), 1e-14);
    // Up to 0.25: the first two lines and half of the third.
    const L upto = (0.5L * dt * (0.3L + 2.0L) + 0.5L * dt * (2.0L + 5.0L) + 0.5L * dt * (5.0L + 4.25L) * 0.5L) / a;
    EXPECT_NEAR(pulse.slip(0.25), static_cast<double>(upto), 1e-15);
}

TEST(RecordedPulse, TheSpectrumIsTheLinesTransform) {
    const exp_slipv::RecordedPulse pulse(samples, dt, 1.0);
    for (const double x : {0.3, 0.999, 1.0, 1.001, 2.5, 10.0, 1000.0, 1e6}) {
        const double omega = x / dt;
        const LC want = reference_spectrum(omega);
        const std::complex<double> got = pulse.spectrum(omega);
        // omega dt itself rounded to a double: its phase error grows with x.
        const double tolerance = 1e-13 + 1e-15 * x;
        EXPECT_LE(std::abs(LC(got.real(), got.imag()) - want), tolerance * std::abs(want)) << "omega dt = " << x;
        EXPECT_NEAR(pulse.amplitude(omega), static_cast<double>(std::abs(want)), tolerance * static_cast<double>(std::abs(want)));
    }
}

// Where omega dt is tiny, V = 1 - i omega m1 - omega^2 m2 / 2 + i omega^3
// m3 / 6 + ...: the
// imaginary part keeps its digits, which a closed form that cancels loses.
TEST(RecordedPulse, TheLowestFrequenciesKeepTheirDigits) {
    const exp_slipv::RecordedPulse pulse(samples, dt, 1.0);
    const L m1 = moment(1), m2 = moment(2), m3 = moment(3);
    for (const double x : {1e-12, 1e-8, 1e-4}) {
        const L omega = x / dt;
        const std::complex<double> got = pulse.spectrum(static_cast<double>(omega));
        const L imag = -omega * m1 + omega * omega * omega * m3 / 6.0L;
        EXPECT_NEAR(got.imag(), static_cast<double>(imag), 1e-12 * static_cast<double>(-imag)) << x;
        // The real part is 1 to within a few ulps of 1 there.
        EXPECT_NEAR(1.0 - got.real(), static_cast<double>(omega * omega * m2 / 2.0L), 1e-6 * static_cast<double>(omega * omega * m2) + 2.3e-16) << x;
    }
}

TEST(RecordedPulse, ItsSamplesAreKeptAsWrittenAtTheirOwnStepOnly) {
    const exp_slipv::RecordedPulse pulse(samples, dt, 4.0);
    const std::vector<double>* kept = pulse.recorded_samples(dt);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->size(), samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k) EXPECT_EQ((*kept)[k], samples[k] / 4.0);
    EXPECT_EQ(pulse.recorded_samples(0.05), nullptr);
    EXPECT_TRUE(pulse.may_reverse());
}

}  // namespace

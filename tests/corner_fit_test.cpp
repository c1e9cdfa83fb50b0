// The corner fit and the transform's length, against values worked out by
// hand: a Brune spectrum is the omega^-2 model itself, so its fitted corner
// is 1/(2 pi tau) at any scale; the length is the smallest power of two
// with n dt > 8/fc, within its two limits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "moment/corner_fit.hpp"

namespace {

TEST(CornerFit, ABruneSpectrumGivesItsCornerAtAnyScale) {
    for (const double tau : {1e-3, 0.37, 1.0, 45.0, 1e3}) {
        const double m0 = 3.5e19, duration = 4.0 * tau;
        const std::vector<double> f = exp_slipv::corner_fit_frequencies(duration, 1e6 / tau);
        ASSERT_EQ(f.size(), 81u);
        std::vector<double> a;
        for (const double x : f) {
            const double w = 2.0 * std::numbers::pi * x * tau;
            a.push_back(m0 / (1.0 + w * w));
        }
        const double want = 1.0 / (2.0 * std::numbers::pi * tau);
        EXPECT_NEAR(exp_slipv::fitted_corner(f, a, m0), want, 1e-9 * want) << tau;
    }
}

TEST(CornerFit, NothingToFitGivesNoCorner) {
    EXPECT_EQ(exp_slipv::fitted_corner({1.0, 2.0}, {0.0, 0.0}, 1.0), 0.0);
    EXPECT_EQ(exp_slipv::fitted_corner({1.0, 2.0}, {1.0, 1.0}, 0.0), 0.0);
    EXPECT_TRUE(exp_slipv::corner_fit_frequencies(0.0, 50.0).empty());
    // Only frequencies up to the Nyquist frequency: 1/D and the 40 below.
    EXPECT_EQ(exp_slipv::corner_fit_frequencies(1.0, 1.0).size(), 41u);
}

TEST(CornerFit, TheTransformReachesEightBinsBelowTheCornerWithinItsLimits) {
    struct Case {
        std::size_t samples;
        double dt, corner;
        std::size_t want;
    };
    const std::vector<Case> cases = {
        {1000, 0.01, 0.0, 1024},                    // no corner: the power of two that holds the record
        {1000, 0.01, 1.0, 1024},                    // 1024 x 0.01 > 8
        {1000, 0.01, 0.1, 8192},                    // 80 s: 8192 x 0.01 > 80 > 4096 x 0.01
        {1000, 0.01, 0.0976562, 16384},             // 8192 dt = 81.92 s, not more than 8/fc = 81.92002 s
        {1000, 0.01, 1e-9, 65536},                  // 64 times 1024 at most
        {3000000, 0.01, 1e-9, std::size_t{1} << 22},  // 2^22 at most
        {std::size_t{1} << 23, 0.01, 1e-9, std::size_t{1} << 23},  // a longer record is not cut
    };
    for (const Case& c : cases)
        EXPECT_EQ(exp_slipv::transform_length(c.samples, c.dt, c.corner), c.want) << c.samples << " " << c.corner;
}

}  // namespace

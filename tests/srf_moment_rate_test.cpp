// The inspector's moment-rate grid: what it costs is set by the samples a
// file holds, never by one point's DT or TINIT before the rest is read,
// and a grid thinned while a file streams holds the very values a grid of
// that step would have had from the start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "inspect/srf_moment_rate.hpp"
#include "model/model_error.hpp"

namespace {

using exp_slipv::GridBudget;
using exp_slipv::MomentRate;
using exp_slipv::SrfMomentRate;

struct Point {
    std::vector<double> samples;
    double tinit, dt;
};

// The straight lines between a point's samples at time t, zero outside:
// written out here, apart from the grid's own interpolation.
long double line_value(const Point& p, long double t) {
    const long double u = (t - p.tinit) / p.dt;
    const auto n = static_cast<long double>(p.samples.size());
    if (u < 0 || u > n - 1) return 0;
    if (p.samples.size() == 1) return p.samples[0];
    auto k = static_cast<std::size_t>(std::floor(u));
    if (k + 1 >= p.samples.size()) k = p.samples.size() - 2;
    const long double f = u - static_cast<long double>(k);
    return p.samples[k] + f * (p.samples[k + 1] - p.samples[k]);
}

MomentRate record_of(const std::vector<Point>& points, double dt, GridBudget budget, int* doublings = nullptr) {
    SrfMomentRate rate(dt, budget);
    for (std::size_t i = 0; i < points.size(); ++i)
        rate.add(points[i].samples, points[i].tinit, points[i].dt, 1.0, static_cast<std::int64_t>(i + 3));
    MomentRate done = std::move(rate).finish();
    if (doublings) *doublings = rate.doublings();
    return done;
}

TEST(SrfMomentRate, AFinePointThenACoarseOneCostTheirSamplesNotTheFirstGrid) {
    // DT 1e-4 first, then ten samples 180 s apart: on the first DT's grid,
    // 16 million samples for fourteen.
    const std::vector<Point> points = {{{0, 500, 500, 0}, 2.0, 1e-4}, {{0, 60, 1, 180, 50, 4, 10, 4, 0, 0}, 0.1, 180.0}};
    int doublings = 0;
    const MomentRate r = record_of(points, 0.0, GridBudget{}, &doublings);
    const GridBudget budget;
    EXPECT_LE(static_cast<double>(r.rate.size()), budget.min_grid_work);
    EXPECT_GT(doublings, 0);
    EXPECT_EQ(r.dt, std::ldexp(1e-4, doublings));
    // Each grid value is the two points' lines at its time.
    for (std::size_t k = 0; k < r.rate.size(); k += 997) {
        const long double t = static_cast<long double>(r.first_index + static_cast<std::int64_t>(k)) * r.dt;
        const long double expected = line_value(points[0], t) + line_value(points[1], t);
        EXPECT_NEAR(static_cast<double>(r.rate[k]), static_cast<double>(expected), 1e-12 * 500) << "t = " << static_cast<double>(t);
    }
    // The record ends at rest with every sample's moment.
    const double whole = 1e-4 * 1000 + 180.0 * (30 + 30.5 + 90.5 + 115 + 27 + 7 + 7 + 2 + 0);
    EXPECT_EQ(r.rate.back(), 0.0);
    EXPECT_NEAR(r.moment.back(), whole, 1e-12 * whole);
}

TEST(SrfMomentRate, AGridOfTheFilesOwnSizeKeepsTheFirstDt) {
    // Points that share their DT, however far apart within the record's
    // limit, are sampled on that DT: the budget only thins grids far finer
    // than the file's samples.
    const std::vector<Point> points = {{{0, 1, 2, 1, 0}, 0.0, 0.01}, {{0, 3, 0}, 900.0, 0.01}};
    int doublings = -1;
    const MomentRate r = record_of(points, 0.0, GridBudget{}, &doublings);
    EXPECT_EQ(doublings, 0);
    EXPECT_EQ(r.dt, 0.01);
    EXPECT_EQ(r.rate.size(), 90004u);
}

TEST(SrfMomentRate, AGridThinnedWhileTheFileStreamsIsTheCoarseGridToTheBit) {
    // Small budgets, so that the grid is laid after a few points and then
    // thinned as later points come: the values at the grid times must be
    // those of a grid laid at the final step from the start.
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> value(0.0, 5.0), onset(-3.0, 40.0);
    std::vector<Point> points;
    for (int i = 0; i < 60; ++i) {
        // Long fine records first, placed before the grid thins, then
        // short coarse ones that make it thin.
        Point p;
        p.dt = i < 12 ? 0.01 : (i % 3 == 0 ? 0.37 : 0.05);
        p.tinit = onset(random);
        const int n = i < 12 ? 100 + static_cast<int>(random() % 200) : 2 + static_cast<int>(random() % 9);
        for (int k = 0; k < n; ++k) p.samples.push_back(k == 0 || k == n - 1 ? 0.0 : value(random));
        points.push_back(std::move(p));
    }
    const GridBudget streaming{4096.0, 8.0, 400};
    int doublings = 0;
    const MomentRate thinned = record_of(points, 0.0, streaming, &doublings);
    ASSERT_GT(doublings, 1);
    const MomentRate direct = record_of(points, std::ldexp(0.01, doublings), streaming);
    ASSERT_EQ(thinned.dt, direct.dt);
    // The thinned grid may hold one more sample at rest past the end.
    const auto offset = thinned.first_index - direct.first_index;
    ASSERT_GE(offset, 0);
    std::size_t compared = 0, nonzero = 0;
    for (std::size_t k = 0; k < thinned.rate.size(); ++k) {
        const auto j = static_cast<std::size_t>(static_cast<std::int64_t>(k) + offset);
        if (j >= direct.rate.size()) {
            EXPECT_EQ(thinned.rate[k], 0.0);
            EXPECT_NEAR(thinned.moment[k], direct.moment.back(), 1e-13 * direct.moment.back());
            continue;
        }
        EXPECT_EQ(thinned.rate[k], direct.rate[j]) << k;
        nonzero += thinned.rate[k] != 0.0;
        EXPECT_NEAR(thinned.moment[k], direct.moment[j], 1e-13 * direct.moment.back()) << k;
        ++compared;
    }
    EXPECT_GT(compared, 100u);
    EXPECT_GT(nonzero, compared / 2);
    EXPECT_LE(thinned.rate.size(), direct.rate.size() + 1);
}

TEST(SrfMomentRate, AnOnsetTooFarIsStillRefusedNotThinnedAway) {
    // A grid no coarser than the coarsest DT: a TINIT of 1e300 s cannot be
    // sampled, and no doubling hides that.
    SrfMomentRate rate(0.0);
    rate.add({0, 1, 0}, 0.0, 0.1, 1.0, 3);
    rate.add({0, 1, 0}, 1e300, 0.1, 1.0, 6);
    try {
        (void)std::move(rate).finish();
        FAIL() << "a grid of 1e301 samples was laid";
    } catch (const exp_slipv::ModelError& error) {
        EXPECT_EQ(error.line, 6);
    }
}

}  // namespace

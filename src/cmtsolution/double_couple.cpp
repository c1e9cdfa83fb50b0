/*
 * Computes the double couple's tensor with trig in degrees. Each angle is reduced to a count of
 * quarter turns plus a rest within 45 degrees, so sin and cos at multiples of 90 come out exactly
 * 0 or ±1. The north-east-down components are then mapped to Harvard order.
 */
#include "cmtsolution/double_couple.hpp"

#include <cmath>
#include <numbers>

namespace exp_slipv {

namespace {

constexpr double quarter_turn = 90.0;
constexpr double full_turn = 360.0;

// The angle as q quarter turns and a rest in [-45, 45] degrees.
struct Reduced {
    int quarter;
    double rest_rad;
};

Reduced reduce(double degrees) {
    double a = std::fmod(degrees, full_turn);  // exact
    if (a < 0.0) a += full_turn;
    // Example: 135 degrees gives q = 2 (1.5 rounds to even) with rest -45; 270 gives q = 3 with
    // rest 0.
    const double q = std::nearbyint(a / quarter_turn);
    const double rest = a - q * quarter_turn;  // exact: q * 90 and a share their scale
    // q reaches 4 once a is 315 or more, and % 4 folds it back to 0; 350 gives quarter 0 with rest
    // -10.
    return {static_cast<int>(q) % 4, rest * (std::numbers::pi / 180.0)};
}

}  // namespace

double sin_degrees(double degrees) {
    const Reduced r = reduce(degrees);
    switch (r.quarter) {
        case 0: return std::sin(r.rest_rad);
        case 1: return std::cos(r.rest_rad);
        case 2: return -std::sin(r.rest_rad);
        default: return -std::cos(r.rest_rad);
    }
}

// cos is sin shifted by a quarter turn, so it reuses the same exact reduction.
double cos_degrees(double degrees) { return sin_degrees(degrees + quarter_turn); }

HarvardTensor double_couple(double strike_deg, double dip_deg, double rake_deg, double m0) {
    const double sf = sin_degrees(strike_deg), cf = cos_degrees(strike_deg);
    const double s2f = sin_degrees(2.0 * strike_deg), c2f = cos_degrees(2.0 * strike_deg);
    const double sd = sin_degrees(dip_deg), cd = cos_degrees(dip_deg);
    const double s2d = sin_degrees(2.0 * dip_deg), c2d = cos_degrees(2.0 * dip_deg);
    const double sl = sin_degrees(rake_deg), cl = cos_degrees(rake_deg);
    const double mxx = -m0 * (sd * cl * s2f + s2d * sl * sf * sf);
    const double mxy = m0 * (sd * cl * c2f + 0.5 * s2d * sl * s2f);
    const double mxz = -m0 * (cd * cl * cf + c2d * sl * sf);
    const double myy = m0 * (sd * cl * s2f - s2d * sl * cf * cf);
    const double myz = -m0 * (cd * cl * sf - c2d * sl * cf);
    const double mzz = m0 * s2d * sl;
    // -0 written as "-0.000000e+00" would read as a sign where there is none.
    const auto plain = [](double v) { return v == 0.0 ? 0.0 : v; };
    // Order matches HarvardTensor's fields: mrr, mtt, mpp, mrt, mrp, mtp.
    return {plain(mzz), plain(mxx), plain(myy), plain(mxz), plain(-myz), plain(-mxy)};
}

}  // namespace exp_slipv

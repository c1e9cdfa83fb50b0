#include "binary/fault_angles.hpp"

#include <cmath>
#include <numbers>

namespace exp_slipv {

namespace {

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;
constexpr double full_turn_deg = 360.0;

double degrees(double radians) { return radians * degrees_per_radian; }

}  // namespace

FaultAngles fault_angles(const NrfVector& normal, const NrfVector& along_rake) {
    // The normal is (sin d cos s, -sin d sin s, cos d) east-north-up.
    const double horizontal = std::hypot(normal.x, normal.y);
    const double dip = std::atan2(horizontal, normal.z);
    // A level fault has no strike of its own: north, and the rake from it.
    const double strike = horizontal > 0.0 ? std::atan2(-normal.y, normal.x) : 0.0;
    // Along strike (sin s, cos s, 0) and up dip (-cos d cos s, cos d sin s, sin d).
    const double along_strike = along_rake.x * std::sin(strike) + along_rake.y * std::cos(strike);
    const double up_dip = -along_rake.x * std::cos(dip) * std::cos(strike) + along_rake.y * std::cos(dip) * std::sin(strike) +
                          along_rake.z * std::sin(dip);
    double strike_deg = degrees(strike);
    if (strike_deg < 0.0) strike_deg += full_turn_deg;
    return {strike_deg, degrees(dip), degrees(std::atan2(up_dip, along_strike))};
}

}  // namespace exp_slipv

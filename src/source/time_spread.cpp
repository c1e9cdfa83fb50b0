#include <cmath>

#include "source/shape_math.hpp"
#include "source/source.hpp"

namespace exp_slipv {

namespace {

// Pieces of the Gauss-Legendre rule over the pulse: with 1 - s one order
// smoother than v, the kinks of the piecewise shapes cost no digit that a
// 1e-9 agreement needs.
constexpr int spread_pieces = 256;
// An endless pulse is integrated until its slip is 1 to the last bit,
// found by doubling from far below any pulse's length, so that the end is
// at most twice that point and the pieces fit the pulse.
constexpr double first_end_guess = 1e-9;  // s
constexpr int max_doublings = 2100;

double end_of(const Source& source) {
    if (!source.endless() && std::isfinite(source.duration())) return source.duration();
    double end = first_end_guess;
    for (int i = 0; i < max_doublings && source.slip(end) < 1.0; ++i) end *= 2.0;
    return std::isfinite(source.duration()) ? std::fmin(end, source.duration()) : end;
}

}  // namespace

TimeSpread Source::spread() const {
    const double end = end_of(*this);
    const double first = shape_math::integrate([this](double t) { return 1.0 - slip(t); }, 0.0, end, spread_pieces);
    const double second =
        shape_math::integrate([this](double t) { return 2.0 * t * (1.0 - slip(t)); }, 0.0, end, spread_pieces);
    return {first, std::sqrt(std::fmax(second - first * first, 0.0))};
}

}  // namespace exp_slipv

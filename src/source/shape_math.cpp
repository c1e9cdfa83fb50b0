/*
 * Implements the numerical helpers the pulse shapes share: cancellation-free forms of e^z - 1,
 * (e^z - 1)/z and x - sin x, a composite Gauss-Legendre quadrature, and searches over a Source.
 * The searches see a shape only through its slip, amplitude and velocity, so they serve any
 * Source. The constants below cap every loop, and no function keeps state between calls.
 */
#include "source/shape_math.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace exp_slipv::shape_math {

namespace {

// Nodes and weights of the 20-point Gauss-Legendre rule on [-1, 1], the
// positive half (the rule is symmetric).
constexpr std::array<double, 10> gl_nodes = {
    0.0765265211334973337546404, 0.2277858511416450780804962, 0.3737060887154195606725482,
    0.5108670019508270980043641, 0.6360536807265150254528367, 0.7463319064601507926143051,
    0.8391169718222188233945291, 0.9122344282513259058677524, 0.9639719272779137912676661,
    0.9931285991850949247861224};
constexpr std::array<double, 10> gl_weights = {
    0.1527533871307258506980843, 0.1491729864726037467878287, 0.1420961093183820513292983,
    0.1316886384491766268984945, 0.1181945319615184173123774, 0.1019301198172404350367501,
    0.0832767415767047487247581, 0.0626720483341090635695065, 0.0406014298003869413310400,
    0.0176140071391521183118620};

// Below this x, x - sin x is summed as its series, whose first term
// dominates; above it the difference loses under two bits.
constexpr double x_minus_sin_series_limit = 2.0;
// Steps of the crossing search and the golden sections: enough to reach the
// last bit from any start the shapes use.
constexpr double crossing_step = 1.01;
constexpr int crossing_max_steps = 20000;
constexpr int bisection_steps = 200;
constexpr int peak_grid = 4096;
constexpr int golden_steps = 200;

}  // namespace

Complex expm1(Complex z) {
    const double x = z.real(), y = z.imag();
    // 2 sin^2(y/2) gives 1 - cos y without subtracting: at y = 1e-8 it yields 5e-17, where 1 - cos
    // y would round to 0.
    const double half = std::sin(y / 2.0);
    return {std::expm1(x) * std::cos(y) - 2.0 * half * half, std::exp(x) * std::sin(y)};
}

Complex exp_ratio(Complex z) {
    // Only an exact zero takes this branch; a tiny nonzero z goes through expm1, which keeps the
    // ratio near 1.
    if (z == Complex{}) return 1.0;
    return expm1(z) / z;
}

double sinc(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }

double x_minus_sin(double x) {
    if (std::fabs(x) >= x_minus_sin_series_limit) return x - std::sin(x);
    // x^3/3! - x^5/5! + ...: alternating, falling terms.
    const double x2 = x * x;
    double term = x * x2 / 6.0, sum = 0.0;
    // At x = 0.1 the first term is about 1.67e-4 and the next about -8.3e-8; the loop ends when a
    // term underflows or drops below 1e-18 of the sum.
    for (int k = 3; term != 0.0 && std::fabs(term) > 1e-18 * std::fabs(sum); k += 2) {
        sum += term;
        // This turns x^k/k! into -x^(k+2)/(k+2)!.
        term *= -x2 / ((k + 1.0) * (k + 2.0));
    }
    return sum;
}

double x_minus_sin_small(double x) {
    // (-1)^k/(2k+3)!, k = 0 .. 9.
    static constexpr std::array<double, 10> coefficients = {
        1.0 / 6.0, -1.0 / 120.0, 1.0 / 5040.0, -1.0 / 362880.0, 1.0 / 39916800.0, -1.0 / 6227020800.0,
        1.0 / 1307674368000.0, -1.0 / 355687428096000.0, 1.0 / 121645100408832000.0, -1.0 / 51090942171709440000.0};
    const double x2 = x * x;
    double sum = coefficients.back();
    // The post-decrement in the test runs k from 8 down to 0 without wrapping the unsigned index.
    for (std::size_t k = coefficients.size() - 1; k-- > 0;) sum = coefficients[k] + x2 * sum;
    return x * x2 * sum;
}

double integrate(const std::function<double(double)>& f, double a, double b, int pieces) {
    const double width = (b - a) / pieces;
    double total = 0.0;
    for (int i = 0; i < pieces; ++i) {
        const double middle = a + (i + 0.5) * width;
        const double half = width / 2.0;
        double piece = 0.0;
        for (std::size_t j = 0; j < gl_nodes.size(); ++j)
            piece += gl_weights[j] * (f(middle - half * gl_nodes[j]) + f(middle + half * gl_nodes[j]));
        total += piece * half;
    }
    return total;
}

double slip_time(const Source& source, double fraction, double end) {
    double low = 0.0, high = end;
    for (int i = 0; i < bisection_steps; ++i) {
        const double middle = (low + high) / 2.0;
        // The loop ends early once low and high are adjacent doubles. If the slip never reaches
        // the fraction, end is returned.
        if (middle <= low || middle >= high) break;
        (source.slip(middle) < fraction ? low : high) = middle;
    }
    return high;
}

double amplitude_crossing(const Source& source, double level, double start) {
    double low = start, high = start;
    // Stepping by 1.01 at most 20000 times spans a factor of about e^199. If the amplitude at
    // start is already at or below the level, start is returned unchanged.
    for (int i = 0; i < crossing_max_steps && source.amplitude(high) > level; ++i) {
        low = high;
        high *= crossing_step;
    }
    for (int i = 0; i < bisection_steps; ++i) {
        const double middle = (low + high) / 2.0;
        if (middle <= low || middle >= high) break;
        (source.amplitude(middle) > level ? low : high) = middle;
    }
    return high;
}

double half_amplitude_frequency(const Source& source, double scale) {
    // For scale 2 s the search starts at omega = 5e-4 rad/s; dividing by 2 pi turns rad/s into Hz.
    return amplitude_crossing(source, 0.5, 1e-3 / scale) / (2.0 * std::numbers::pi);
}

double peak_time(const Source& source, double a, double b) {
    const double step = (b - a) / peak_grid;
    int best = 0;
    double best_value = source.velocity(a);
    // The grid has peak_grid + 1 points, both ends included.
    for (int i = 1; i <= peak_grid; ++i) {
        const double value = source.velocity(a + i * step);
        if (value > best_value) best_value = value, best = i;
    }
    // The bracket spans the best grid point's two neighbours, clamped to [a, b]; for best = 0 it
    // is [a, a + step].
    double low = a + std::max(best - 1, 0) * step, high = a + std::min(best + 1, peak_grid) * step;
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < golden_steps && high - low > 0.0; ++i) {
        const double left = high - ratio * (high - low), right = low + ratio * (high - low);
        if (left <= low || right >= high) break;
        // The side with the larger velocity is kept, narrowing the bracket by the golden ratio
        // each step.
        if (source.velocity(left) < source.velocity(right)) {
            low = left;
        } else {
            high = right;
        }
    }
    return (low + high) / 2.0;
}

}  // namespace exp_slipv::shape_math

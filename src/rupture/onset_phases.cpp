#include "rupture/onset_phases.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "parallel/cancellation.hpp"
#include "parallel/parallel.hpp"
#include "transform/true_fft.hpp"

namespace exp_slipv {

namespace {

using Complex = std::complex<double>;

// Powers 0 .. taylor_terms - 1 of the rest: pi^30/30! < 3.1e-18.
constexpr int taylor_terms = 30;
constexpr int transforms = taylor_terms / 2;
// The powers in two fixed classes (transforms of even and of odd index),
// each summed apart and then added: the same order on any thread count.
constexpr int classes = 2;
// About what a term costs at a bin summed directly, against a transform's
// cost a point (a butterfly's share times the stages, the unpacking and the
// Taylor step): the break-even count of terms.
constexpr double direct_cost_per_term_and_bin = 14.0;
constexpr double transform_cost_per_point_and_stage = 6.0;
constexpr double unpack_cost_per_point = 40.0;

// Where each onset lies on the grid 2 dt, and its rest in units of dt.
struct GridTerm {
    std::size_t index;
    double m0, rest;
};

std::vector<GridTerm> grid_terms(const std::vector<std::pair<double, double>>& terms, std::size_t points, double dt) {
    const double h = 2.0 * dt;
    std::vector<GridTerm> out;
    out.reserve(terms.size());
    for (const auto& [m0, onset] : terms) {
        const double nearest = std::nearbyint(onset / h);
        // The rest with one rounding: onset - nearest h.
        const double rest = std::fma(-nearest, h, onset) / dt;
        // The grid is periodic in the transform: point `points` is point 0.
        const auto index = static_cast<std::size_t>(nearest) % points;
        out.push_back({index, m0, rest});
    }
    return out;
}

// Adds sum over the class's powers p of (-i theta_j)^p/p! X_p[j] to sum[j].
void add_class(const std::vector<GridTerm>& grid, std::size_t points, const TrueFft& fft, int cls,
               std::vector<Complex>& sum) {
    const std::size_t bins = points + 1;
    std::vector<Complex> a(points);
    std::vector<double> power(grid.size(), 1.0);  // rest^p
    // theta_j^p/p! at each bin, advanced power by power.
    std::vector<double> factor(bins, 1.0);
    std::vector<double> theta(bins);  // omega_j dt = pi j/points
    for (std::size_t j = 0; j < bins; ++j) theta[j] = std::numbers::pi * static_cast<double>(j) / static_cast<double>(points);
    for (int q = 0; q < transforms; ++q) {
        throw_if_cancelled();
        const int p = 2 * q;
        if (q % classes == cls) {
            std::fill(a.begin(), a.end(), Complex{});
            for (std::size_t i = 0; i < grid.size(); ++i) {
                const double even = grid[i].m0 * power[i];
                a[grid[i].index] += Complex{even, even * grid[i].rest};
            }
            fft.forward(a.data());
            // The two real sequences' transforms from the one complex one:
            // E = (A[j] + conj A[-j])/2, O = (A[j] - conj A[-j])/(2i).
            for (std::size_t j = 0; j < bins; ++j) {
                const std::size_t at = j == points ? 0 : j, mirror = j == 0 || j == points ? 0 : points - j;
                const Complex x = a[at], y = std::conj(a[mirror]);
                const Complex even = 0.5 * (x + y);
                const Complex odd_times_i = 0.5 * (x - y);  // i O
                const double f_even = factor[j];
                const double f_odd = factor[j] * theta[j] / static_cast<double>(p + 1);
                // (-i)^p = (-1)^q; (-i)^(p+1) O = (-1)^q (-i) O = (-1)^q (-(i O)).
                const Complex term = f_even * even - f_odd * odd_times_i;
                sum[j] += q % 2 == 0 ? term : -term;
            }
        }
        for (std::size_t j = 0; j < bins; ++j)
            factor[j] = factor[j] * theta[j] / static_cast<double>(p + 1) * theta[j] / static_cast<double>(p + 2);
        for (std::size_t i = 0; i < grid.size(); ++i) power[i] = power[i] * grid[i].rest * grid[i].rest;
    }
}

}  // namespace

bool onset_phases_by_transform(std::size_t terms, std::size_t n) {
    const double points = static_cast<double>(n / 2);
    const double direct = direct_cost_per_term_and_bin * static_cast<double>(terms) * (points + 1.0);
    const double by_transform =
        transforms * points * (transform_cost_per_point_and_stage * std::log2(points) + unpack_cost_per_point);
    return n >= 4 && by_transform < direct;
}

std::vector<Complex> onset_phase_sums(const std::vector<std::pair<double, double>>& terms, std::size_t n, double dt,
                                      int threads) {
    const std::size_t points = n / 2;
    const std::vector<GridTerm> grid = grid_terms(terms, points, dt);
    const TrueFft fft(points);
    std::array<std::vector<Complex>, classes> sums;
    for (auto& s : sums) s.assign(points + 1, Complex{});
    run_tasks(std::min(threads, classes), [&](int part) {
        for (int cls = part; cls < classes; cls += std::min(threads, classes)) add_class(grid, points, fft, cls, sums[static_cast<std::size_t>(cls)]);
    });
    std::vector<Complex> out(points + 1);
    for (std::size_t j = 0; j <= points; ++j) out[j] = sums[0][j] + sums[1][j];
    return out;
}

GriddedOnsets::GriddedOnsets(const std::vector<std::pair<double, double>>& terms, double max_omega)
    : terms_(terms.size()), max_omega_(max_omega), dt_(max_omega > 0.0 ? max_rest_phase / max_omega : 1.0) {
    const double h = 2.0 * dt_;
    std::unordered_map<double, std::size_t> slot;
    for (const auto& [m0, onset] : terms) {
        const double nearest = std::nearbyint(onset / h);
        const double rest = std::fma(-nearest, h, onset) / dt_;
        const auto [at, added] = slot.emplace(nearest, points_.size());
        if (added) points_.push_back({nearest * h, std::vector<double>(taylor_terms, 0.0)});
        std::vector<double>& powers = points_[at->second].powers;
        double power = m0;
        for (int p = 0; p < taylor_terms; ++p) {
            powers[static_cast<std::size_t>(p)] += power;
            power *= rest;
        }
    }
}

Complex GriddedOnsets::at(double omega) const {
    const double theta = omega * dt_;
    Complex sum = 0.0;
    for (const Point& point : points_) {
        // sum_p c_p (-i theta)^p/p! by Horner's rule, from the highest power.
        double re = point.powers.back(), im = 0.0;
        for (int p = taylor_terms - 2; p >= 0; --p) {
            const double step = theta / static_cast<double>(p + 1);
            // (re + i im) (-i step) = im step - i re step
            const double next_re = point.powers[static_cast<std::size_t>(p)] + im * step;
            const double next_im = -re * step;
            re = next_re;
            im = next_im;
        }
        sum += Complex{re, im} * std::polar(1.0, -omega * point.time);
    }
    return sum;
}

}  // namespace exp_slipv

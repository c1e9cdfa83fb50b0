#include "cmtsolution/moment_tensor.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace exp_slipv {

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;

constexpr double degrees_per_radian = 180.0 / std::numbers::pi;
// Sweeps of Jacobi rotations: each squares the off-diagonal part, so a
// handful reaches rounding; the bound only guards a NaN.
constexpr int most_sweeps = 64;
// A normal this close to vertical lies in a horizontal plane, whose
// strike is free: it is taken as 0.
constexpr double horizontal_plane = 1e-12;

// Eigenvalues (the diagonal of `a` on return) and eigenvectors (the
// columns of v) of a symmetric matrix, by cyclic Jacobi rotations.
void jacobi(Matrix& a, Matrix& v) {
    v = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int sweep = 0; sweep < most_sweeps; ++sweep) {
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (!(off > 0.0)) return;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = v[k][p], vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
    }
}

double wrapped(double degrees, double low) {
    double a = std::fmod(degrees - low, 360.0);
    if (a < 0.0) a += 360.0;
    return a + low;
}

// The plane of normal n and slip d (north, east, down), as Aki & Richards
// write a fault: n points up out of the footwall.
NodalPlane plane_of(Vector n, Vector d) {
    if (n[2] > 0.0) {
        for (int k = 0; k < 3; ++k) n[k] = -n[k], d[k] = -d[k];
    }
    const double horizontal = std::hypot(n[0], n[1]);
    const double dip = std::atan2(horizontal, -n[2]);
    const double strike = horizontal < horizontal_plane ? 0.0 : std::atan2(-n[0], n[1]);
    const double sf = std::sin(strike), cf = std::cos(strike), sd = std::sin(dip), cd = std::cos(dip);
    const double sin_rake = -d[2] * sd + (d[0] * sf - d[1] * cf) * cd;
    const double cos_rake = d[0] * cf + d[1] * sf;
    NodalPlane p;
    p.strike_deg = wrapped(strike * degrees_per_radian, 0.0);
    if (p.strike_deg >= 360.0) p.strike_deg = 0.0;
    p.dip_deg = dip * degrees_per_radian;
    p.rake_deg = -wrapped(-std::atan2(sin_rake, cos_rake) * degrees_per_radian, -180.0);
    return p;
}

}  // namespace

HarvardTensor tensor_in_harvard(const HarvardTensor& w, TensorConvention convention) {
    if (convention == TensorConvention::harvard) return w;
    // Written as nn, ee, dd, ne, nd, ed under the labels rr .. tp.
    const double nn = w.mrr, ee = w.mtt, dd = w.mpp, ne = w.mrt, nd = w.mrp, ed = w.mtp;
    const auto plain = [](double x) { return x == 0.0 ? 0.0 : x; };
    return {dd, nn, ee, nd, plain(-ed), plain(-ne)};
}

double scalar_moment(const HarvardTensor& m) {
    // In units of the largest component, so that no square under- or
    // overflows at any moment a double holds.
    const double largest = std::max({std::fabs(m.mrr), std::fabs(m.mtt), std::fabs(m.mpp), std::fabs(m.mrt), std::fabs(m.mrp),
                                     std::fabs(m.mtp)});
    if (!(largest > 0.0) || !std::isfinite(largest)) return largest;
    const auto sq = [largest](double x) { return (x / largest) * (x / largest); };
    const double diagonal = sq(m.mrr) + sq(m.mtt) + sq(m.mpp);
    const double off = sq(m.mrt) + sq(m.mrp) + sq(m.mtp);
    return largest * std::sqrt(0.5 * diagonal + off);
}

TensorAxes tensor_axes(const HarvardTensor& m) {
    TensorAxes axes;
    axes.moment = scalar_moment(m);
    if (!(axes.moment > 0.0) || !std::isfinite(axes.moment)) return axes;
    // In units of the moment, so that no square under- or overflows.
    const double s = 1.0 / axes.moment;
    Matrix a = {{{m.mtt * s, -m.mtp * s, m.mrt * s}, {-m.mtp * s, m.mpp * s, -m.mrp * s}, {m.mrt * s, -m.mrp * s, m.mrr * s}}};
    Matrix v;
    jacobi(a, v);
    std::array<int, 3> order{0, 1, 2};  // by eigenvalue, largest first
    std::sort(order.begin(), order.end(), [&](int i, int j) { return a[i][i] > a[j][j]; });
    const double e1 = a[order[0]][order[0]], e2 = a[order[1]][order[1]], e3 = a[order[2]][order[2]];
    const double iso = (e1 + e2 + e3) / 3.0;
    const double largest = std::max(std::fabs(e1 - iso), std::fabs(e3 - iso));
    axes.departure = largest > 0.0 ? std::max(std::fabs(iso), std::fabs(e2 - iso)) / largest : 1.0;
    Vector t, p;
    for (int k = 0; k < 3; ++k) t[k] = v[k][order[0]], p[k] = v[k][order[2]];
    Vector n, d;
    for (int k = 0; k < 3; ++k) {
        n[k] = (t[k] + p[k]) / std::numbers::sqrt2;
        d[k] = (t[k] - p[k]) / std::numbers::sqrt2;
    }
    const NodalPlane first = plane_of(n, d), second = plane_of(d, n);
    axes.plane = second.strike_deg < first.strike_deg ? second : first;
    return axes;
}

}  // namespace exp_slipv

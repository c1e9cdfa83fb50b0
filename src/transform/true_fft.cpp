#include "transform/true_fft.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace exp_slipv {

namespace {

// cos and sin of 2 pi k/n with k/n reduced to the first octant, so that
// every twiddle is within an ulp or so of the true one, k large or small.
std::complex<double> unit_root(std::size_t k, std::size_t n) {
    // k/n in [0, 1/2): the symmetries of the circle take it to [0, 1/8].
    bool negate_cos = false, swap = false;
    std::size_t num = k, den = n;
    if (2 * num > den / 2) {  // in (1/4, 1/2): cos(x) = -cos(pi - x)
        num = den / 2 - num;
        negate_cos = true;
    }
    if (8 * num > den) {  // in (1/8, 1/4]: swap with the complement to 1/4
        num = den / 4 - num;
        swap = true;
    }
    const double angle = 2.0 * std::numbers::pi * (static_cast<double>(num) / static_cast<double>(den));
    double c = std::cos(angle), s = std::sin(angle);
    if (swap) std::swap(c, s);
    if (negate_cos) c = -c;
    return {c, -s};
}

}  // namespace

TrueFft::TrueFft(std::size_t n) : n_(n) {
    twiddles_.reserve(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) twiddles_.push_back(unit_root(k, n));
}

namespace {

// A complex value as the two lanes of one register, (re, im).
using Lanes = double __attribute__((vector_size(2 * sizeof(double))));

Lanes load(const std::complex<double>& z) { return Lanes{z.real(), z.imag()}; }

}  // namespace

void TrueFft::forward(std::complex<double>* a) const {
    const std::size_t n = n_;
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // The first stage's twiddle is 1.
    for (std::size_t k = 0; k + 1 < n; k += 2) {
        const std::complex<double> x = a[k], y = a[k + 1];
        a[k] = x + y;
        a[k + 1] = x - y;
    }
    for (std::size_t span = 2; span < n; span *= 2) {
        const std::size_t stride = n / (2 * span);
        for (std::size_t k = 0; k < span; ++k) {
            // w y = (wr, wr) y + (-wi, wi) (yi, yr): the complex product's
            // roundings, in two lanes.
            const std::complex<double> w = twiddles_[k * stride];
            const Lanes wr{w.real(), w.real()}, wi{-w.imag(), w.imag()};
            for (std::size_t start = k; start < n; start += 2 * span) {
                const Lanes x = load(a[start]), y = load(a[start + span]);
                const Lanes wy = y * wr + __builtin_shufflevector(y, y, 1, 0) * wi;
                const Lanes sum = x + wy, difference = x - wy;
                a[start] = {sum[0], sum[1]};
                a[start + span] = {difference[0], difference[1]};
            }
        }
    }
}

}  // namespace exp_slipv

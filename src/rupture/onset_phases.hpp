// The sum of many onsets' phases at every bin of a transform:
// S(omega_j) = sum_i M0_i e^(-i omega_j t_i), omega_j = 2 pi j/(n dt),
// j = 0 .. n/2, in about a few dozen transforms rather than a term a bin.
#pragma once

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace exp_slipv {

// Each onset t_i is taken to the nearest point of the grid 2 dt and the
// rest r_i (|r_i| <= dt) kept in e^(-i omega r_i) as its Taylor series:
// at every bin |omega r_i| <= pi, so the terms up to the 29th power leave
// less than 4e-18 of sum |M0_i|.  Each power's sums on the grid go through
// one transform of length n/2 (two powers to a transform, as real and
// imaginary parts).  With the transforms' rounding the result is within
// onset_phase_bound of sum |M0_i| at every bin; the test holds it to a
// long-double sum.  The same bytes for any thread count.
inline constexpr double onset_phase_bound = 1e-13;

// terms: (M0, onset >= 0), onsets below n dt; n a power of two, at least 4.
std::vector<std::complex<double>> onset_phase_sums(const std::vector<std::pair<double, double>>& terms, std::size_t n,
                                                   double dt, int threads);

// Whether the transforms cost less than summing term by term at each bin.
bool onset_phases_by_transform(std::size_t terms, std::size_t n);

// The same sums at any angular frequencies up to max_omega, from the onsets
// gathered on a grid of step 2 dt, dt = pi/max_omega: at each point of it
// that holds onsets, the sums of M0 r^p, so that a frequency costs a phase a
// point rather than one a term; within onset_phase_bound of sum |M0| as the
// transforms are.
class GriddedOnsets {
public:
    GriddedOnsets(const std::vector<std::pair<double, double>>& terms, double max_omega);
    // Whether the grid holds the onsets in fewer points than there are
    // terms by enough to pay.
    bool pays() const { return points_.size() * gathering_gain <= terms_; }
    // Whether omega is low enough for the series.
    bool covers(double omega) const { return omega <= max_omega_; }
    std::complex<double> at(double omega) const;

    static constexpr double max_rest_phase = 3.141592653589793;

private:
    static constexpr std::size_t gathering_gain = 2;
    struct Point {
        double time;                 // n 2 dt
        std::vector<double> powers;  // sum M0 (r/dt)^p
    };
    std::vector<Point> points_;
    std::size_t terms_;
    double max_omega_, dt_;
};

}  // namespace exp_slipv

// The moment rate a solver with the built-in function forms from a list:
// each source a Gaussian of its moment, centred on its time shift less
// the earliest (the solver's own zero), of half duration raised to 5 DT.
// Without the solver's DT, the grid's own step stands for it: a twentieth
// of the shortest half duration, doubled as often as the record needs to
// stay within its bound.
#pragma once

#include <vector>

#include "cmtsolution/gaussian_rate.hpp"
#include "inspect/cmt/cmt_list.hpp"

namespace exp_slipv {

struct ListGaussians {
    std::vector<GaussianSource> sources;  // of the usable sources, in the list's order
    MomentRate rate;                      // sampled, with the moment by the trapezoid rule
    double earliest_shift_s = 0.0;
    std::uint64_t widened = 0;            // half durations under 5 DT
};

// dt: the solver's step, 0 where not known.
ListGaussians list_gaussians(const CmtList& list, double dt, int threads);

}  // namespace exp_slipv

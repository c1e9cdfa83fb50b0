// Bounds no real fault crosses, checked on every model before anything is
// written, so that no figure or file of a run holds inf or nan.
#pragma once

#include "model/subfault.hpp"

namespace exp_slipv {

inline constexpr double largest_area_m2 = 5.1e14;  // the Earth's surface
inline constexpr double largest_slip_m = 4.0e7;    // the Earth's circumference
// Mw 13.9, ten million times the largest earthquake recorded; far enough
// below the doubles' end that every sum of the run stays finite.
inline constexpr double largest_moment_nm = 1e30;

// A ModelError at the first subfault beyond a bound, or whose moment, or
// the model's summed up to it, is beyond largest_moment_nm.
void check_model_limits(const RuptureModel& model);

}  // namespace exp_slipv

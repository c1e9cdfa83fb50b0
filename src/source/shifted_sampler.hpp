// A pulse sampled on a grid it lags by less than a step, for the moment
// rate's sum of many onsets: sines and exponentials of the grid's times
// come from a table of the pulse's own, each onset's lag once a subfault
// (cos(a - b) = cos a cos b + sin a sin b; e^(-(a - b)) = e^(-a) e^(b)).
#pragma once

#include <cstddef>
#include <cstdint>

namespace exp_slipv {

// The error such a sampler may add: each value within
// shifted_sample_ulps units of the last place of the pulse's peak rate (and
// of the whole slip, 1) from the closed form at the exact time j dt - lag.
// Near its edges a pulse's value is no better known than that from any
// double time; away from them the samplers keep a few units of the value
// itself.  The moment-rate test holds every model to it.
inline constexpr double shifted_sample_ulps = 16.0;

class ShiftedSampler {
public:
    virtual ~ShiftedSampler() = default;
    // For t = (first + n) dt - lag, 0 <= lag < dt, n < count: adds m0 v(t)
    // to rate[n] and m0 s(t) to moment[n].
    virtual void add(double lag, std::int64_t first, std::size_t count, double m0, double* rate,
                     double* moment) const = 0;
};

}  // namespace exp_slipv

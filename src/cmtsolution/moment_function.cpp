#include "cmtsolution/moment_function.hpp"

#include <cmath>

#include "srf/number_text.hpp"

namespace exp_slipv {

namespace {

// 1e-12: the increments over a step agree with the pulse's integral far
// below the 1e-9 a solver's moment could notice.
constexpr int value_decimals = 12;

}  // namespace

std::int64_t function_values_needed(const FunctionTiming& timing, double dt) {
    auto k = static_cast<std::int64_t>(std::ceil((timing.onset_s + timing.end_s) / dt));
    while (k > 0 && sample_time(k - 1, dt) - timing.onset_s >= timing.end_s) --k;
    while (sample_time(k, dt) - timing.onset_s < timing.end_s) ++k;
    return k + 1;
}

void append_function(std::string& out, const PointSource& source, const FunctionTiming& timing, double dt, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        const double t = sample_time(i, dt) - timing.onset_s;
        if (t <= 0.0) {
            out += "0\n";
        } else if (t >= timing.end_s) {
            out += "1\n";
        } else {
            number_text::fixed(out, source_slip(source, t), value_decimals);
            out += '\n';
        }
    }
}

}  // namespace exp_slipv

/*
 * Walks the subfaults in order and throws a ModelError at the line of the first one that crosses a
 * bound. The bounds cover area, absolute slip, rigidity, the subfault's moment, and the moment
 * summed so far.
 */
#include "model/model_limits.hpp"

#include <cmath>
#include <string>

#include "wording/figure_text.hpp"
#include "model/model_error.hpp"

namespace exp_slipv {

void check_model_limits(const RuptureModel& model) {
    double total = 0.0;
    for (const Subfault& s : model.subfaults) {
        if (s.area_m2 > largest_area_m2)
            throw ModelError{s.line, "an area of " + figure_text(s.area_m2) + " m^2 is more than the Earth's surface (" +
                                         figure_text(largest_area_m2) + " m^2)"};
        if (std::fabs(s.slip_m) > largest_slip_m)
            throw ModelError{s.line, "a slip of " + figure_text(s.slip_m) + " m is more than the Earth's circumference (" +
                                         figure_text(largest_slip_m) + " m)"};
        // Rigidity is checked before the moment so that the error names it rather than the
        // product.
        if (!std::isfinite(s.rigidity_pa))
            throw ModelError{s.line, "its rigidity (" + std::string(s.vs_m_s > 0.0 ? "density x vs^2, " : "") +
                                         "in Pa) is beyond a double"};
        const double moment = s.moment_nm();
        // Written as !(x <= bound), the test also refuses a NaN moment, not only a large one.
        if (!(moment <= largest_moment_nm))
            throw ModelError{s.line, "its moment (rigidity " + figure_text(s.rigidity_pa) + " Pa x area " +
                                         figure_text(s.area_m2) + " m^2 x slip " + figure_text(s.slip_m) + " m) is more than " +
                                         figure_text(largest_moment_nm) + " N m, Mw 13.9"};
        total += moment;
        // Every moment added is at most 1e30, so each running total checked here stays finite
        // before it is tested.
        if (!(total <= largest_moment_nm))
            throw ModelError{s.line, "the model's moment, summed up to here, is more than " + figure_text(largest_moment_nm) +
                                         " N m, Mw 13.9"};
    }
}

}  // namespace exp_slipv

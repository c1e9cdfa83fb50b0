// The times by which a share of the moment is out, as the console says
// them: " Moment released (s): 5 % by 3.2, 95 % by 125.5, 122.3 between".
#pragma once

#include <string>

#include "moment/moment_series.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

inline std::string release_line(const SeriesFigures& series) {
    const auto percent = [](double share) { return figure_text(share * 100.0) + " %"; };
    return " Moment released (s): " + percent(release_start_share) + " by " + figure_text(series.release_start_s) + ", " +
           percent(release_end_share) + " by " + figure_text(series.release_end_s) + ", " +
           figure_text(series.release_end_s - series.release_start_s) + " between";
}

}  // namespace exp_slipv

// The corner frequency as the console says it:
// " Corner frequency (Hz) = 0.0067, of the omega^-2 model fitted to the
// closed-form spectrum; its bins every 0.0015 Hz".
#pragma once

#include <string>

#include "moment/moment_series.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

inline std::string corner_line(const MomentSpectrum& spectrum, const std::string& fitted_to) {
    if (!(spectrum.corner_hz > 0.0)) return " Corner frequency (Hz) = none: the spectrum holds nothing to fit";
    return " Corner frequency (Hz) = " + figure_text(spectrum.corner_hz) + ", of the omega^-2 model fitted to " + fitted_to +
           "; its bins every " + figure_text(spectrum.df) + " Hz";
}

}  // namespace exp_slipv

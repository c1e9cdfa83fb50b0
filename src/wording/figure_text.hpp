// Numbers within the program's sentences: a figure of a report as the
// console shows it, seven significant digits; a number within a decision or
// a refusal, six ("0.055", "3e+10").
#pragma once

#include <cstdio>
#include <string>

namespace exp_slipv {

// "%.*g": the significant digits, without trailing zeros.
inline std::string significant_text(double value, int digits) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

inline std::string figure_text(double value) { return significant_text(value, 7); }

inline std::string short_number(double value) { return significant_text(value, 6); }

}  // namespace exp_slipv

// Numbers within the program's sentences: a figure of a report as the
// console shows it, seven significant digits; a number within a decision or
// a refusal, six ("0.055", "3e+10").
#pragma once

#include <cmath>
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

// "%.*f" without trailing zeros, and 0 without a sign: a coordinate to a
// fixed step ("-71.67" for -71.670000).
inline std::string decimals_text(double value, int decimals) {
    if (!std::isfinite(value)) return figure_text(value);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

}  // namespace exp_slipv

// A number within a sentence, as a message or a decision names it: six
// significant digits, no trailing zeros ("0.055", "3e+10").
#pragma once

#include <cstdio>
#include <string>

namespace exp_slipv {

inline std::string short_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace exp_slipv

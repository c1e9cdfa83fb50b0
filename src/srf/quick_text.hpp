// printf's %.Nf, %.Ne and %.Ng of the values tables and SRF headers hold,
// from the runtime's correctly rounded digits (ties to even on the exact
// double, as to_chars and the C library round) rather than to_chars'
// precision paths, several times slower.  Each gives up, false and nothing
// appended, where it would not be exact or the value is zero, subnormal,
// infinite or NaN; the caller then converts with to_chars.
#pragma once

#include <string>

namespace exp_slipv::quick_text {

bool fixed(std::string& out, double value, int decimals);      // %.{decimals}f
bool significant(std::string& out, double value, int digits);  // %.{digits - 1}e
bool general(std::string& out, double value, int digits);      // %.{digits}g

}  // namespace exp_slipv::quick_text

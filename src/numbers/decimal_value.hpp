// Decimal text to the nearest double, as every reader of numbers in files
// and on the command line converts it.
#pragma once

#include <cstddef>
#include <string_view>

namespace exp_slipv {

// The common field, d.ddddddE+dd and the like, converted by one exact
// operation: an integer below 2^53 times or over an exact power of ten is
// the correctly rounded value.  False where that does not hold (value
// unchanged), and the general conversion takes over.
bool exact_decimal(const char* p, const char* end, double& value);

// The form most SRF writers print, -d.dddddde-dd (one digit before the
// point, one to seven after it, a signed exponent of one to three digits),
// at the start of [p, end): its length, with its exactly converted value;
// 0 where the text does not start so or the value needs more than one
// exact operation (value unchanged).  A reader that knows where fields end
// need not look for the end first.
std::size_t scientific_prefix(const char* p, const char* end, double& value);

// The correctly rounded value of a decimal number (an optional sign,
// digits with an optional point, an optional exponent); infinity beyond the
// doubles, NaN for any other text.
double field_value(std::string_view text);

}  // namespace exp_slipv

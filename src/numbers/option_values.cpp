/*
 * Checks the text of command-line option values. A strict grammar test comes first, then
 * field_value converts the text, and the time and frequency ranges are applied to what
 * positive_decimal returns. Each function returns either the value or a Refusal whose reason
 * completes a message naming the option. samples_covering works on a length and dt that have
 * already been converted, and turns them into a sample count.
 */
#include "numbers/option_values.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "numbers/decimal_value.hpp"

namespace exp_slipv {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// [+-] digits [. [digits]] | [+-] . digits, then [eE [+-] digits]; returns
// whether the text is exactly such a number.
bool is_decimal_number(std::string_view text) {
    std::size_t i = 0;
    // Advances the shared index i over a run of digits and returns how many it passed. The same
    // lambda serves the integer part, the fraction and the exponent.
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa_digits = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa_digits += digits();
    }
    // A sign alone, a point alone or "e5" has no mantissa digit and is refused, while "5." and
    // ".5" both pass.
    if (mantissa_digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent letter needs at least one digit, so "1e" and "1e+" are refused.
        if (digits() == 0) return false;
    }
    // Anything left over, such as "1x" or a trailing blank, means the text is not a number; hex
    // forms, "inf" and "nan" are refused here or earlier.
    return i == text.size();
}

// Whether every digit of the mantissa is zero: "0", "-0.000e5".
bool is_zero_text(std::string_view text) {
    // Only called on text that passed is_decimal_number. The scan stops at the exponent, so "0e5"
    // counts as zero.
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (is_digit(c) && c != '0') return false;
    }
    return true;
}

// The same bounds as min_seconds and max_seconds, for the refusal text.
const std::string range_text = "1e-9 to 1e9 s";

}  // namespace

Checked<double> decimal(std::string_view text) {
    if (text.empty()) return Refusal{"the value is empty"};
    if (!is_decimal_number(text)) return Refusal{"not a decimal number"};
    const double value = field_value(text);
    // field_value gives infinity beyond the doubles, and that is refused; text too small for a
    // double still passes.
    if (!std::isfinite(value)) return Refusal{"too large for a double"};
    return value;
}

Checked<double> positive_decimal(std::string_view text) {
    if (text.empty()) return Refusal{"the value is empty"};
    if (!is_decimal_number(text)) return Refusal{"not a decimal number (such as 0.01, 1e-3 or .5)"};
    // The check is on the text, not the value, so "-0" and "0.000" are refused, while "1e-400" is
    // not, and converts to 0.
    if (text.front() == '-' || is_zero_text(text)) return Refusal{"not positive"};
    return field_value(text);  // infinity or 0 when out of range
}

Checked<double> seconds(std::string_view text) {
    const Checked<double> value = positive_decimal(text);
    // The negated comparison also refuses NaN. A Refusal from positive_decimal gives get_if a null
    // pointer and is returned as it is.
    if (const double* v = std::get_if<double>(&value); v != nullptr && !(*v >= min_seconds && *v <= max_seconds))
        return Refusal{"outside " + range_text};
    return value;
}

Checked<double> frequency(std::string_view text) {
    const Checked<double> value = positive_decimal(text);
    if (const double* v = std::get_if<double>(&value); v != nullptr && !(*v >= min_hertz && *v <= max_hertz))
        return Refusal{"outside 1e-9 to 1e9 Hz"};
    return value;
}

Checked<std::int32_t> samples_covering(double length, double dt) {
    // length and dt are decimals read to the nearest double: their quotient
    // misses a whole number of steps by a few units of its last place.
    constexpr double whole_tolerance = 1e-9;
    const double steps = length / dt;
    const double nearest = std::round(steps);
    // 60 / 0.004 lies within 1e-9 × 15000 of 15000 and is taken whole; 0.01 / 0.003 = 3.33… is
    // not, and becomes 4.
    const double whole = std::fabs(steps - nearest) <= whole_tolerance * std::max(1.0, nearest) ? nearest : std::ceil(steps);
    // Compared as doubles, so a huge quotient cannot overflow an integer. The 1e15 cut keeps the
    // int64 conversion in the message in range.
    if (!(whole + 1.0 <= static_cast<double>(max_samples)))
        return Refusal{"needs " + (whole + 1.0 < 1e15 ? std::to_string(static_cast<std::int64_t>(whole) + 1) : std::string("over 1e15")) +
                       " samples at this dt, beyond " + std::to_string(max_samples) + " (2^24)"};
    return static_cast<std::int32_t>(whole) + 1;
}

Checked<std::int32_t> sample_count(std::string_view text) {
    if (text.empty()) return Refusal{"the value is empty"};
    for (char c : text)
        if (!is_digit(c)) return Refusal{"not a positive whole number"};
    // Digits beyond the range saturate: only the comparison with it matters.
    std::uint64_t n = 0;
    // Saturating at max_samples + 1 keeps n from overflowing on any number of digits. Leading
    // zeros are allowed, so "0002" reads as 2.
    for (char c : text) n = std::min<std::uint64_t>(n * 10 + static_cast<std::uint64_t>(c - '0'), max_samples + 1ull);
    if (n < min_samples || n > max_samples)
        return Refusal{"outside " + std::to_string(min_samples) + " to " + std::to_string(max_samples) + " (2^24)"};
    return static_cast<std::int32_t>(n);
}

}  // namespace exp_slipv

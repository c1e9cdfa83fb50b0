#include "numbers/decimal_value.hpp"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace exp_slipv {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Powers of ten that doubles hold exactly.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largest_exact_power = 22;
constexpr std::uint64_t largest_exact_integer = std::uint64_t{1} << 53;
constexpr int most_digits = 19;  // that a 64-bit integer always holds
constexpr int largest_exponent_digits = 4;

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The common decimal field, d.ddddddE+dd and the like, converted by one
// exact operation: an integer below 2^53 times or over an exact power of
// ten is the correctly rounded value, the same as from_chars gives.
// False where that does not hold; the general conversion takes over.
bool exact_decimal(const char* p, const char* end, double& value) {
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    bool any = false;
    for (; p != end && digit(*p); ++p, any = true) {
        if (mantissa == 0 && *p == '0') continue;
        if (++digits > most_digits) return false;
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (p != end && *p == '.') {
        for (++p; p != end && digit(*p); ++p, any = true) {
            --scale;
            if (mantissa == 0 && *p == '0') continue;
            if (++digits > most_digits) return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
        }
    }
    if (!any) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool minus = false;
        if (p != end && (*p == '-' || *p == '+')) minus = *p++ == '-';
        int exponent = 0, exponent_digits = 0;
        for (; p != end && digit(*p); ++p) {
            if (++exponent_digits > largest_exponent_digits) return false;
            exponent = exponent * 10 + (*p - '0');
        }
        if (exponent_digits == 0) return false;
        scale += minus ? -exponent : exponent;
    }
    if (p != end) return false;
    if (mantissa > largest_exact_integer || scale < -largest_exact_power || scale > largest_exact_power) {
        if (mantissa != 0) return false;
        scale = 0;
    }
    double v = static_cast<double>(mantissa);
    v = scale < 0 ? v / exact_powers[-scale] : v * exact_powers[scale];
    value = negative ? -v : v;
    return true;
}

double field_value(std::string_view text) {
    double fast = 0.0;
    if (exact_decimal(text.data(), text.data() + text.size(), fast)) return fast;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no plus sign; one, before a digit or point, is allowed.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin == end || *begin == '+' || *begin == '-') return not_a_number;
    }
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (stop != end) return not_a_number;
    if (error == std::errc()) return value;
    if (error != std::errc::result_out_of_range) return not_a_number;
    // Beyond the doubles (infinity) or below the smallest (0): strtod says which.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

}  // namespace exp_slipv

#include "numbers/decimal_value.hpp"

#include <bit>
#include <charconv>
#include <cstring>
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

// How many of the eight bytes at p are digits before the first that is
// not, and their value.  Each byte xor '0' is its digit where it is one; a
// byte whose high half, or whose high half once 6 is added, is not zero is
// no digit (a carry out of such a byte reaches only the bytes after it).
struct DigitRun {
    int count;
    std::uint64_t value;
};
DigitRun leading_digits(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);  // the first byte lowest
    v ^= 0x3030303030303030u;
    const std::uint64_t not_digit = (v | (v + 0x0606060606060606u)) & 0xF0F0F0F0F0F0F0F0u;
    const int count = not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
    if (count == 0) return {0, 0};
    // The digits moved up, leading zeros below them; then pairs, fours and
    // the eight joined.
    v <<= 8 * (8 - count);
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >> 32;
    return {count, v};
}

constexpr std::uint64_t exact_integer_powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
constexpr std::ptrdiff_t fraction_bytes = 8;  // read at once after the point
constexpr int most_exponent_digits = 3;

}  // namespace

// The common decimal field, d.ddddddE+dd and the like, converted by one
// exact operation: an integer below 2^53 times or over an exact power of
// ten is the correctly rounded value, the same as from_chars gives.
// False where that does not hold; the general conversion takes over.
// The eight bytes after the point are read at once.
std::size_t scientific_prefix(const char* p, const char* end, double& value) {
    const char* const start = p;
    const bool negative = p != end && *p == '-';
    p += negative;
    if (end - p < 2 + fraction_bytes || !digit(p[0]) || p[1] != '.') return 0;
    const DigitRun fraction = leading_digits(p + 2);
    if (fraction.count == 0 || fraction.count == fraction_bytes) return 0;
    const char* e = p + 2 + fraction.count;
    if (end - e < 3 || (*e != 'e' && *e != 'E') || (e[1] != '-' && e[1] != '+')) return 0;
    // The exponent's digits one by one, unrolled: most have two.
    const char* q = e + 2;
    if (!digit(*q)) return 0;
    int exponent = *q++ - '0';
    for (int more = 1; more < most_exponent_digits && q != end && digit(*q); ++more) exponent = exponent * 10 + (*q++ - '0');
    if (q != end && digit(*q)) return 0;
    const int scale = (e[1] == '-' ? -exponent : exponent) - fraction.count;
    const std::uint64_t mantissa =
        static_cast<std::uint64_t>(p[0] - '0') * exact_integer_powers[fraction.count] + fraction.value;
    double v = 0.0;
    if (scale >= -largest_exact_power && scale <= largest_exact_power) {
        v = static_cast<double>(mantissa);
        v = scale < 0 ? v / exact_powers[-scale] : v * exact_powers[scale];
    } else if (mantissa != 0) {
        return 0;
    }
    value = negative ? -v : v;
    return static_cast<std::size_t>(q - start);
}

bool exact_decimal(const char* p, const char* end, double& value) {
    double scientific = 0.0;
    const std::size_t scientific_length = scientific_prefix(p, end, scientific);
    if (scientific_length > 0 && scientific_length == static_cast<std::size_t>(end - p)) {
        value = scientific;
        return true;
    }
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

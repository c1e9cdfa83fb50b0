#include "srf/number_text.hpp"

#include <optional>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "srf/quick_text.hpp"
#include "textio/decimal.hpp"

namespace exp_slipv::number_text {

namespace {

constexpr std::size_t room = 400;  // the longest fixed double with decimals

// A text such as "-0.00" or "-0.000e+00" that rounds to zero loses its sign.
void append_unsigned_zero(std::string& out, const char* begin, const char* end) {
    if (*begin == '-' && begin + 1 < end && begin[1] >= '0' && begin[1] <= '9') {  // "-inf" keeps its sign
        bool zero = true;
        for (const char* c = begin + 1; c < end && *c != 'e'; ++c)
            if (*c >= '1' && *c <= '9') zero = false;
        if (zero) ++begin;
    }
    out.append(begin, end);
}

}  // namespace

void fixed(std::string& out, double value, int decimals) {
    if (quick_text::fixed(out, value, decimals)) return;
    char text[room];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    append_unsigned_zero(out, text, result.ptr);
}

void significant(std::string& out, double value, int digits) {
    if (quick_text::significant(out, value, digits)) return;
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
    append_unsigned_zero(out, text, result.ptr);
}

void shortest(std::string& out, double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    append_unsigned_zero(out, text, result.ptr);
}

void shortest_general(std::string& out, double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    append_unsigned_zero(out, text, result.ptr);
}

void general(std::string& out, double value, int digits) {
    if (quick_text::general(out, value, digits)) return;
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    append_unsigned_zero(out, text, result.ptr);
}

void integer(std::string& out, std::int64_t value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

namespace {

// The powers of ten that doubles hold exactly.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int largest_exact_power = 22;
// The product v 10^(6 - e) is rounded once: within 1e-9 of the digits'
// true value (below 1e7, half a unit of the last place is 2^-30).  A value
// closer than this to a half is left to the exact conversion.
constexpr double tie_margin = 1e-8;
// A double's fields, and log10 2 as 78913 / 2^18 (floor((b - 1) log10 2)
// exact for every exponent a double has).
constexpr int mantissa_bits = 52;
constexpr int exponent_bias = 1022;  // 2^(b-1) <= value < 2^b
constexpr int log10_2_scaled = 78913;
constexpr int log10_2_shift = 18;

// The decimal exponents the scaling serves: |6 - e| <= 22, so that 10^(6-e)
// is exact.  A guess one below the lowest may still be one short; any other
// lies outside, and the exact conversion takes the value.
constexpr int lowest_served = 6 - largest_exact_power, highest_served = 6 + largest_exact_power;
// 10^(e+1) for every guess e that may be served, near enough (each a
// product or quotient of the one before, a few roundings off): a wrong guess
// costs one more scaling, never a wrong digit.  Made while compiling, so
// that no run pays for the table.
constexpr int lowest_guess_power = lowest_served, highest_guess_power = highest_served + 1;
constexpr auto guess_powers = [] {
    std::array<double, highest_guess_power - lowest_guess_power + 1> powers{};
    constexpr auto one = static_cast<std::size_t>(-lowest_guess_power);
    powers[one] = 1.0;
    for (std::size_t i = one + 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10.0;
    for (std::size_t i = one; i-- > 0;) powers[i] = powers[i + 1] / 10.0;
    return powers;
}();

constexpr std::size_t mantissa_characters = 8;  // "d.dddddd"

// The seven digits of 10^6 <= digits < 10^7 as "d.dddddd".  On a
// little-endian machine the eight digit bytes, "0ddddddd", go out as one
// word, and the first digit moves down over the '0' to make room for the
// point.
void write_mantissa(char* at, std::uint32_t digits) {
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t characters = textio::eight_digit_values(digits) + textio::zero_characters;
        std::memcpy(at, &characters, sizeof characters);
        at[0] = at[1];
    } else {
        for (int i = 7; i >= 2; --i, digits /= 10u) at[i] = static_cast<char>('0' + digits % 10u);
        at[0] = static_cast<char>('0' + digits);
    }
    at[1] = '.';
}

char* exact(char* at, double value) {
    return std::to_chars(at, at + 24, value, std::chars_format::scientific, 6).ptr;
}

}  // namespace

std::optional<SevenDigits> seven_digit_decimal(double value) {
    if (!(value > 0.0) || !std::isfinite(value)) return std::nullopt;
    const auto biased = static_cast<int>(std::bit_cast<std::uint64_t>(value) >> mantissa_bits);
    if (biased == 0) return std::nullopt;  // subnormal: far below the powers held exactly
    // value lies in [2^(b-1), 2^b): floor((b - 1) log10 2) is its decimal
    // exponent or one below it; a comparison with the next power of ten
    // tells which, and the scaling checks it.
    const int b = biased - exponent_bias;
    int e = ((b - 1) * log10_2_scaled) >> log10_2_shift;
    if (e < lowest_served - 1 || e > highest_served) return std::nullopt;
    e += value >= guess_powers[static_cast<std::size_t>(e + 1 - lowest_guess_power)] ? 1 : 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int shift = 6 - e;
        if (shift > largest_exact_power || shift < -largest_exact_power) return std::nullopt;
        const double scaled = shift >= 0 ? value * exact_powers[shift] : value / exact_powers[-shift];
        // Near a bound of the seven digits the exponent itself hangs on the
        // rounding.
        if (std::fabs(scaled - 999999.5) < tie_margin || std::fabs(scaled - 9999999.5) < tie_margin) return std::nullopt;
        if (scaled < 999999.5) {
            --e;
            continue;
        }
        if (scaled >= 9999999.5) {
            ++e;
            continue;
        }
        // scaled is positive: truncating is its floor, without a call.
        auto digits = static_cast<std::uint32_t>(scaled);
        const double fraction = scaled - static_cast<double>(digits);  // exact below 2^24
        if (std::fabs(fraction - 0.5) < tie_margin) return std::nullopt;
        digits += fraction > 0.5 ? 1u : 0u;
        if (digits == 10000000u) {  // 9999999.5 rounded up lies above, so never
            digits = 1000000u;
            ++e;
        }
        return SevenDigits{digits, e};
    }
    return std::nullopt;
}

char* seven_digits(char* at, double value) {
    const std::optional<SevenDigits> decimal = seven_digit_decimal(value);
    if (!decimal) return exact(at, value);
    write_mantissa(at, decimal->digits);
    at += mantissa_characters;
    *at++ = 'e';
    *at++ = decimal->exponent < 0 ? '-' : '+';
    // |6 - e| <= 22 above, so e lies in -16 .. 29: two digits.
    textio::write_two_digits(at, static_cast<unsigned>(decimal->exponent < 0 ? -decimal->exponent : decimal->exponent));
    return at + 2;
}

namespace {

// 10^-k as doubles, each rounded once: digits 10^-k is then a product, not a
// quotient, within two units in the last place of the decimal's value.
constexpr auto inverse_powers = [] {
    std::array<double, largest_exact_power + 1> inverse{};
    for (std::size_t k = 0; k < inverse.size(); ++k) inverse[k] = 1.0 / exact_powers[k];
    return inverse;
}();
constexpr int float_mantissa_bits = 23;
constexpr std::uint64_t below_float = (std::uint64_t{1} << (mantissa_bits - float_mantissa_bits)) - 1;
constexpr std::uint64_t midpoint = std::uint64_t{1} << (mantissa_bits - float_mantissa_bits - 1);
// How far from a midpoint between floats, in units of the double's last
// place, the decimal's value may lie and yet round to another float than
// the double near it: the product is within two units of it.
constexpr std::uint64_t midpoint_reach = 4;

// The float32 of the seven digits: their value, digits 10^(e - 6), near
// enough as a double; then to a float, which is the decimal's float unless
// the decimal's value and the double lie either side of a midpoint
// between floats, which only a double this near a midpoint can.
inline std::optional<float> quick_float(double value) {
    const std::optional<SevenDigits> decimal = seven_digit_decimal(value);
    if (!decimal) return std::nullopt;
    const int power = decimal->exponent - 6;
    const double digits = decimal->digits;
    const double near = power >= 0 ? digits * exact_powers[power] : digits * inverse_powers[-power];
    const std::uint64_t below = std::bit_cast<std::uint64_t>(near) & below_float;
    if (below + midpoint_reach >= midpoint && below <= midpoint + midpoint_reach) return std::nullopt;
    return static_cast<float>(near);
}

float exact_float(double value) {
    char text[32];
    char* const end = seven_digits(text, value);
    float read = 0.0f;
    std::from_chars(text, end, read);
    return read;
}

}  // namespace

float seven_digit_float(double value) {
    if (value == 0.0) return 0.0f;
    if (const std::optional<float> quick = quick_float(value)) return *quick;
    return exact_float(value);
}

void seven_digit_floats(const double* values, float* out, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const double value = values[k];
        if (value == 0.0) {
            out[k] = 0.0f;
        } else if (const std::optional<float> quick = quick_float(value)) {
            out[k] = *quick;
        } else {
            out[k] = exact_float(value);
        }
    }
}

}  // namespace exp_slipv::number_text

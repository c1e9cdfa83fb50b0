#include "srf/quick_text.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "textio/decimal.hpp"

namespace exp_slipv::quick_text {

namespace {

constexpr int most_decimals = 17;       // n 10^decimals stays within 64 bits for the values that pass
constexpr int smallest_fixed_exponent = -4;  // %g's fixed form from 10^-4 on
constexpr int room = 64;

// The text being written; the caller has checked it fits.
struct Text {
    char bytes[room];
    char* at = bytes;
    void put(const char* from, int n) {
        std::memcpy(at, from, static_cast<std::size_t>(n));
        at += n;
    }
    void zeros(int n) {
        for (int i = 0; i < n; ++i) *at++ = '0';
    }
    // e+05, e-123: the sign, at least two digits.
    void exponent(int e) {
        *at++ = 'e';
        *at++ = e < 0 ? '-' : '+';
        const int magnitude = e < 0 ? -e : e;
        if (magnitude < 10) *at++ = '0';
        at += textio::write_integer(at, static_cast<std::uint64_t>(magnitude));
    }
    // d.ddd of `count` digits.
    void mantissa(const char* digits, int count) {
        put(digits, 1);
        if (count > 1) {
            *at++ = '.';
            put(digits + 1, count - 1);
        }
    }
};

// The significant digits of a normal value, its exponent (of the first
// digit) and the digits as text.
struct Rounded {
    char digits[textio::max_fast_digits];
    int exponent = 0;
};
bool round(double value, int digits, Rounded& rounded) {
    textio::Decimal decimal;
    if (digits < 1 || digits > textio::max_fast_digits || !textio::round_significant(std::fabs(value), digits, decimal))
        return false;
    textio::write_digits(rounded.digits, decimal.digits, digits);
    rounded.exponent = decimal.exponent + digits - 1;
    return true;
}

}  // namespace

bool fixed(std::string& out, double value, int decimals) {
    std::uint64_t scaled = 0;
    if (!std::isnormal(value) || decimals < 0 || decimals > most_decimals ||
        !textio::scale_and_round(std::fabs(value), decimals, scaled))
        return false;
    char digits[textio::max_integer_digits];
    const int count = textio::write_integer(digits, scaled);
    Text text;
    if (value < 0.0 && scaled != 0) *text.at++ = '-';  // a value that rounds to zero loses its sign
    if (count <= decimals) {
        *text.at++ = '0';
        *text.at++ = '.';
        text.zeros(decimals - count);
        text.put(digits, count);
    } else {
        text.put(digits, count - decimals);
        if (decimals > 0) {
            *text.at++ = '.';
            text.put(digits + count - decimals, decimals);
        }
    }
    out.append(text.bytes, text.at);
    return true;
}

bool significant(std::string& out, double value, int digits) {
    Rounded rounded;
    if (!round(value, digits, rounded)) return false;
    Text text;
    if (value < 0.0) *text.at++ = '-';
    text.mantissa(rounded.digits, digits);
    text.exponent(rounded.exponent);
    out.append(text.bytes, text.at);
    return true;
}

// The E form where the exponent is below -4 or not below the digits, else
// the fixed form; trailing zeros of a fraction dropped.
bool general(std::string& out, double value, int digits) {
    Rounded rounded;
    if (!round(value, digits, rounded)) return false;
    int count = digits;
    while (count > 1 && rounded.digits[count - 1] == '0') --count;
    const int exponent = rounded.exponent;
    Text text;
    if (value < 0.0) *text.at++ = '-';
    if (exponent < smallest_fixed_exponent || exponent >= digits) {
        text.mantissa(rounded.digits, count);
        text.exponent(exponent);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        if (count <= whole) {
            text.put(rounded.digits, count);
            text.zeros(whole - count);
        } else {
            text.put(rounded.digits, whole);
            *text.at++ = '.';
            text.put(rounded.digits + whole, count - whole);
        }
    } else {
        *text.at++ = '0';
        *text.at++ = '.';
        text.zeros(-exponent - 1);
        text.put(rounded.digits, count);
    }
    out.append(text.bytes, text.at);
    return true;
}

}  // namespace exp_slipv::quick_text

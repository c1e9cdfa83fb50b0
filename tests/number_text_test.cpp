// The SRF samples' seven digits against the C library's printf("%.6e"),
// which rounds exactly: random values over the whole range of doubles,
// values next to the halves where rounding turns, powers of ten and their
// neighbours, and the extremes.
#include <gtest/gtest.h>

#include <bit>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "srf/number_text.hpp"

namespace {

std::string printed(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6e", v);
    return text;
}

std::string seven(double v) {
    char text[32];
    char* end = exp_slipv::number_text::seven_digits(text, v);
    return {text, end};
}

TEST(NumberText, SevenDigitsAsPrintfRoundsThem) {
    std::mt19937_64 random(20261211);
    std::uniform_real_distribution<double> exponent(-300.0, 300.0);
    for (int i = 0; i < 400000; ++i) {
        const double v = std::pow(10.0, exponent(random));
        ASSERT_EQ(seven(v), printed(v)) << v;
    }
    // Where the seventh digit turns: d.dddddd5 10^e and its neighbours.
    std::uniform_int_distribution<int> digits(1000000, 9999999);
    for (int i = 0; i < 200000; ++i) {
        const double half = (digits(random) + 0.5) * std::pow(10.0, i % 40 - 26);
        for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) ASSERT_EQ(seven(v), printed(v)) << v;
    }
    for (int e = -320; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308), 9.9999995 * p, 9.9999994999 * p})
            ASSERT_EQ(seven(v), printed(v)) << v;
    }
    for (double v : {0.0, 5e-324, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(), 1.0, 123.4567, 0.5,
                     9999999.5, 9999999.499999999})
        EXPECT_EQ(seven(v), printed(v)) << v;
}

// The float32 of the seven digits, as a reader of the text in float32 reads
// them (strtof on printf's digits): over the range of normal floats, at the
// halves where the seventh digit turns, and at the midpoints between floats
// and their neighbours, where a second rounding would go astray.
TEST(NumberText, SevenDigitFloatIsTheTextReadAsAFloat) {
    using exp_slipv::number_text::seven_digit_float;
    const auto read = [](double v) { return std::strtof(printed(v).c_str(), nullptr); };
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> exponent(-37.0, 38.0);
    for (int i = 0; i < 400000; ++i) {
        const double v = std::pow(10.0, exponent(random));
        ASSERT_EQ(seven_digit_float(v), read(v)) << v;
    }
    std::uniform_int_distribution<int> digits(1000000, 9999999);
    for (int i = 0; i < 200000; ++i) {
        const double half = (digits(random) + 0.5) * std::pow(10.0, i % 60 - 36);
        for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) ASSERT_EQ(seven_digit_float(v), read(v)) << v;
    }
    std::uniform_real_distribution<float> floats(1e-30f, 1e30f);
    for (int i = 0; i < 200000; ++i) {
        const float f = floats(random);
        const double midpoint = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 1e38f))) / 2.0;
        for (double v : {midpoint, std::nextafter(midpoint, 0.0), std::nextafter(midpoint, 1e300), static_cast<double>(f)})
            ASSERT_EQ(seven_digit_float(v), read(v)) << v;
    }
    for (double v : {0.0, 1.0, 0.5, 9999999.5, 1e-38, 3.4e38, 454.5455, 1e-16, 1e29})
        EXPECT_EQ(seven_digit_float(v), read(v)) << v;
}

// Seven digits times a negative power of ten, across the digits of every
// power a double holds exactly: the float32 of each decimal, against the
// correctly rounded quotient of its digits by the power (one rounding to a
// double, then one to a float, which agree unless the quotient falls on a
// midpoint between floats, which the test asserts it does not).
TEST(NumberText, SevenDigitFloatOfDigitsOverAPowerOfTen) {
    using exp_slipv::number_text::seven_digit_float;
    constexpr std::uint64_t below_float = (std::uint64_t{1} << 29) - 1, midpoint = std::uint64_t{1} << 28;
    double power = 1.0;
    for (int k = 1; k <= 22; ++k) {
        power *= 10.0;  // exact up to 1e22
        for (std::uint32_t digits = 1000000 + static_cast<std::uint32_t>(k); digits < 10000000; digits += 101) {
            const double quotient = digits / power;
            ASSERT_NE(std::bit_cast<std::uint64_t>(quotient) & below_float, midpoint) << digits << "e-" << k;
            ASSERT_EQ(seven_digit_float(quotient), static_cast<float>(quotient)) << digits << "e-" << k;
        }
    }
}

// The tables' numbers, %.{digits}g, against the C library's printf: values
// of every magnitude and sign at each count of digits, the halves where a
// last digit turns, the bounds where %g changes form (10^-5 and 10^digits)
// and the extremes.
std::string printed_general(double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return text;
}

std::string general(double v, int digits) {
    std::string out;
    exp_slipv::number_text::general(out, v, digits);
    return out;
}

TEST(NumberText, GeneralAsPrintfWritesIt) {
    std::mt19937_64 random(20261213);
    std::uniform_real_distribution<double> exponent(-310.0, 308.25);
    for (int i = 0; i < 400000; ++i) {
        const int digits = 1 + i % 17;
        const double v = (i % 3 == 0 ? -1.0 : 1.0) * std::pow(10.0, exponent(random));
        ASSERT_EQ(general(v, digits), printed_general(v, digits)) << v << " " << digits;
    }
    std::uniform_int_distribution<int> whole(1000000, 9999999);
    for (int i = 0; i < 200000; ++i) {
        const int digits = i % 2 == 0 ? 7 : 10;
        const double half = (whole(random) + 0.5) * std::pow(10.0, i % 40 - 26);
        for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), -half})
            ASSERT_EQ(general(v, digits), printed_general(v, digits)) << v << " " << digits;
    }
    for (int digits : {1, 2, 8, 10, 17}) {
        for (int e = -8; e <= 19; ++e) {
            const double p = std::pow(10.0, e);
            for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308), 9.9999999999999 * p, 0.99999999995 * p, 5.5 * p})
                ASSERT_EQ(general(v, digits), printed_general(v, digits)) << v << " " << digits;
        }
        for (double v : {0.0, 5e-324, -2.5e-310, std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max(), 125000.0, 2.9999994e10, 1.025, 0.0001, 0.00001, 123456785.0, 0.5,
                         2.5, -19.8651, 3.8437492312500385e15})
            EXPECT_EQ(general(v, digits), printed_general(v, digits)) << v << " " << digits;
    }
    EXPECT_EQ(general(-0.0, 10), "0");  // never "-0"
    EXPECT_EQ(general(-std::numeric_limits<double>::infinity(), 10), "-inf");
    EXPECT_EQ(general(std::numeric_limits<double>::infinity(), 10), "inf");
}

// The SRF headers' fixed decimals and E forms, %.{n}f and %.{n-1}e, against
// printf: every magnitude (a fixed text past 10^20 or below a half unit of
// its last decimal included), the halves where a last digit turns, values
// that round to zero (never "-0.00") and the extremes.
std::string printed_as(const char* format, double v, int n) {
    char text[512];
    std::snprintf(text, sizeof text, format, n, v);
    std::string out = text;
    const std::size_t nonzero = out.find_first_of("123456789");
    if (out[0] == '-' && (nonzero == std::string::npos || nonzero > out.find_first_of("eE"))) out.erase(0, 1);
    return out;
}

TEST(NumberText, FixedAndSignificantAsPrintfWritesThem) {
    const auto fixed = [](double v, int decimals) {
        std::string out;
        exp_slipv::number_text::fixed(out, v, decimals);
        return out;
    };
    const auto significant = [](double v, int digits) {
        std::string out;
        exp_slipv::number_text::significant(out, v, digits);
        return out;
    };
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> exponent(-12.0, 24.0);
    std::uniform_real_distribution<double> any_exponent(-310.0, 308.25);
    for (int i = 0; i < 400000; ++i) {
        const double sign = i % 3 == 0 ? -1.0 : 1.0;
        const double v = sign * std::pow(10.0, exponent(random));
        const int decimals = i % 19;
        ASSERT_EQ(fixed(v, decimals), printed_as("%.*f", v, decimals)) << v << " " << decimals;
        const double w = sign * std::pow(10.0, any_exponent(random));
        const int digits = 1 + i % 17;
        ASSERT_EQ(significant(w, digits), printed_as("%.*e", w, digits - 1)) << w << " " << digits;
    }
    std::uniform_int_distribution<int> whole(1000000, 9999999);
    for (int i = 0; i < 200000; ++i) {
        const double half = (whole(random) + 0.5) * std::pow(10.0, i % 30 - 20);
        for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), -half}) {
            ASSERT_EQ(fixed(v, 5), printed_as("%.*f", v, 5)) << v;
            ASSERT_EQ(significant(v, 7), printed_as("%.*e", v, 6)) << v;
        }
    }
    for (double v : {0.0, -0.0, 5e-324, -2.5e-310, 0.004, -0.004, 0.005, -0.0050000001, 0.5, 1.5, 2.5, -0.25, 1e15, 1e17,
                     123456789012345678.0, 1.8446744073709552e19, 1e20, 1e22, 1e23, std::numeric_limits<double>::max(),
                     -std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), 19.545700, -117.989130}) {
        for (int n : {0, 1, 2, 5, 6, 17}) EXPECT_EQ(fixed(v, n), printed_as("%.*f", v, n)) << v << " " << n;
        for (int n : {1, 2, 7, 8, 17}) EXPECT_EQ(significant(v, n), printed_as("%.*e", v, n - 1)) << v << " " << n;
    }
}

}  // namespace

// The SRF reader's conversion of a field, against strtod over the whole
// field: the same double, bit for bit, for a million decimal fields of the
// forms files hold and of forms they rarely do; NaN for what is no number.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "numbers/decimal_value.hpp"

namespace {

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

double reference(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << text;
    return v;
}

std::string digits(std::mt19937_64& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
}

// A decimal field: sign, integer part, fraction, exponent, each optional
// where a number allows it.
std::string decimal_field(std::mt19937_64& random) {
    std::string text;
    switch (random() % 4) {
        case 0: text += '-'; break;
        case 1: text += '+'; break;
        default: break;
    }
    const int whole = static_cast<int>(random() % 4 == 0 ? random() % 25 : random() % 4);
    const int fraction = static_cast<int>(random() % 4 == 0 ? random() % 25 : random() % 8);
    text += digits(random, whole);
    if (fraction > 0 || whole == 0) text += "." + digits(random, std::max(fraction, whole == 0 ? 1 : 0));
    if (random() % 2) {
        text += random() % 2 ? 'e' : 'E';
        const int sign = static_cast<int>(random() % 3);
        if (sign == 1) text += '-';
        if (sign == 2) text += '+';
        const int size = static_cast<int>(random() % 3 == 0 ? 3 : 2);
        text += digits(random, size);
    }
    return text;
}

TEST(FieldValue, DecimalFieldsAsStrtodReadsThem) {
    std::mt19937_64 random(20261211);
    for (int i = 0; i < 1000000; ++i) {
        const std::string text = decimal_field(random);
        const double expected = reference(text);
        const double got = exp_slipv::field_value(text);
        ASSERT_EQ(bits(got), bits(expected)) << text;
    }
}

// The form SRF writers print, -d.dddddde-dd, with one to nine digits after
// the point and exponents of one to four digits: the fields the reader
// takes without a loop, and the lengths just beyond them.
std::string scientific_field(std::mt19937_64& random) {
    std::string text = random() % 3 == 0 ? "-" : "";
    text += digits(random, 1) + "." + digits(random, 1 + static_cast<int>(random() % 9));
    text += random() % 2 ? 'e' : 'E';
    text += random() % 2 ? '-' : '+';
    return text + digits(random, 1 + static_cast<int>(random() % 4));
}

TEST(FieldValue, ScientificFieldsAsStrtodReadsThem) {
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 1000000; ++i) {
        const std::string text = scientific_field(random);
        ASSERT_EQ(bits(exp_slipv::field_value(text)), bits(reference(text))) << text;
    }
}

TEST(FieldValue, EdgesOfTheExactPathAndBeyond) {
    const char* cases[] = {
        "9007199254740992",        "9007199254740993",        "9007199254740993e-22", "1e22", "1e23", "1.5e-22",
        "1.5e-23",                 "123456789012345678901",   "0.1",                  "0.000000e+00",
        "-0.000000e+00",           "1.797693134862315e+308",  "1.8e308",              "4.9e-324",
        "2e-324",                  "1e-400",                  "-1e-400",              "1e400",
        "000000000000000000000001", "0.30000000000000000000000000001", "7.",         ".5",
        "1.234567e+02",            "9.999999e-01",            "12345678901234567890e-10",
        "-0.0e+99",                "0.000000e-999",           "9.99999999e+22",       "9.9999999e+22",
        "1.0000000e-22",           "1.0000000e-16",           "1.5e-300",             "4.940656e-324",
        "1.797693e+308",           "1.797694e+308",           "2.528878e-02",         "-2.528878E+02",
        "1.e+05",                  "1.2345678e+0",            "0.00003",              "-122.0122",
    };
    for (const char* text : cases) EXPECT_EQ(bits(exp_slipv::field_value(text)), bits(reference(text))) << text;
}

TEST(FieldValue, WhatIsNoNumberIsNaN) {
    for (const char* text : {"", "+", "-", ".", "e5", "1e", "1e+", "1.2.3", "++1", "+-1", "0x10", "1,5", "PLANE", "1d0", "--1", "1e5x",
                             "1.2\xFA" "9e+01", "1.23456\xC3\xA9" "e+01", "1.234567e+", "1.234567e-+1", "1.234567ee01", "-.e+01",
                             "1.234567e+01 ", "1.234567e+0x", "1.23/567e+01", "1.23:567e+01"})
        EXPECT_TRUE(std::isnan(exp_slipv::field_value(text))) << "'" << text << "'";
}

// A field that ends where its buffer ends: the conversion reads no byte
// beyond it (the sanitizers' build sees such a read); the common form at
// the start of a longer text is taken for exactly its own length.
TEST(FieldValue, ReadsNoByteBeyondTheField) {
    const struct {
        std::string text;
        std::size_t prefix;
    } cases[] = {
        {"1.2345678e+", 0},  {"1.2345678e", 0},   {"-1.2345678E-", 0},          {"1.234567e+0", 11},
        {"1.2345678e+1", 12}, {"1.23456789", 0},  {"-2.5e-07 1.0e+00", 8},      {"3.000000e+01\n", 12},
        {"1.0e+0001", 0},     {"1.0e+001", 0},   {"1.000e+001", 10},    {"1.0e+99999999", 0},
    };
    for (const auto& c : cases) {
        const auto buffer = std::make_unique<char[]>(c.text.size());
        std::memcpy(buffer.get(), c.text.data(), c.text.size());
        double value = -1.0;
        EXPECT_EQ(exp_slipv::scientific_prefix(buffer.get(), buffer.get() + c.text.size(), value), c.prefix) << c.text;
        if (c.prefix > 0) EXPECT_EQ(bits(value), bits(reference(c.text.substr(0, c.prefix)))) << c.text;
        else EXPECT_EQ(value, -1.0) << c.text;
        (void)exp_slipv::field_value(std::string_view(buffer.get(), c.text.size()));
    }
}

}  // namespace

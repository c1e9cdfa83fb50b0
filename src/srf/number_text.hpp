// Numbers as SRF readers take them, appended to a line: fixed decimals,
// significant digits in E form, or the shortest text that reads back as the
// same double.  Correctly rounded (std::to_chars), the same bytes from every
// build; never "-0".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace exp_slipv::number_text {

void fixed(std::string& out, double value, int decimals);
void significant(std::string& out, double value, int digits);  // 1.234568e+05 for 7 digits
void shortest(std::string& out, double value);
// The shortest text that reads back as the same double, in %g's choice of
// forms: "6e+16", "1.7999999999999997e+17", "0.25".
void shortest_general(std::string& out, double value);
void general(std::string& out, double value, int digits);  // as %.{digits}g
void integer(std::string& out, std::int64_t value);

// Seven significant digits in E form, as printf's "%.6e" writes them
// ("1.234567e+01"), correctly rounded, for any value; written at `at`,
// which must have room for 16 characters; returns the end.  Quick for the
// values samples take, where it needs no more than one product of doubles.
char* seven_digits(char* at, double value);

// Those seven digits, digits 10^(exponent - 6), where the quick way finds
// them; nothing where seven_digits takes its exact way.
struct SevenDigits {
    std::uint32_t digits;  // 1000000 to 9999999
    int exponent;
};
std::optional<SevenDigits> seven_digit_decimal(double value);

// The float32 nearest the seven digits seven_digits writes for `value`:
// what a reader of the text in float32 reads.
float seven_digit_float(double value);
// The same for `count` values, into `out`.
void seven_digit_floats(const double* values, float* out, std::size_t count);

}  // namespace exp_slipv::number_text

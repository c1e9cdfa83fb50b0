/*
 * Parses ISO and US dates into DateTime by consuming a string_view piece by piece. digits takes an
 * exact-width number off the front and take takes one expected character, so each parser fails as
 * soon as the text leaves its layout. Both end in valid_date_time, which keeps years to four
 * digits, applies Gregorian leap years and rejects a 60th second.
 */
#include "numbers/date_time.hpp"

#include <cctype>

namespace exp_slipv {

namespace {

constexpr int first_year = 1000, last_year = 9999;
constexpr int seconds_in_minute = 60;

// 2000 is a leap year, 1900 is not.
bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must already be 1 to 12. valid_date_time ensures this by checking month before calling
    // here.
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

// Exactly `width` digits at the front of text, taken off it.
std::optional<int> digits(std::string_view& text, std::size_t width) {
    // There are no signs, blanks or shorter runs. On failure the text is left as it was.
    if (text.size() < width) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(width);
    return value;
}

bool take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// ss or ss.fff: the seconds, digits only.
std::optional<double> seconds(std::string_view text) {
    // For example, "32.86" gives 32 + 0.8 + 0.06. The fraction may have any number of digits.
    const std::optional<int> whole = digits(text, 2);
    if (!whole) return std::nullopt;
    double value = *whole;
    if (text.empty()) return value;
    // A lone trailing point, or anything but a point after the two digits, is refused.
    if (!take(text, '.') || text.empty()) return std::nullopt;
    double scale = 0.1;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value += scale * (c - '0');
        scale /= 10.0;
    }
    return value;
}

}  // namespace

bool valid_date_time(const DateTime& w) {
    return w.year >= first_year && w.year <= last_year && w.month >= 1 && w.month <= 12 && w.day >= 1 &&
           w.day <= days_in(w.year, w.month) && w.hour >= 0 && w.hour < 24 && w.minute >= 0 && w.minute < 60 &&
           w.second >= 0.0 && w.second < seconds_in_minute;
}

std::optional<DateTime> iso_date_time(std::string_view text) {
    DateTime when;
    const auto year = digits(text, 4);
    if (!year || !take(text, '-')) return std::nullopt;
    const auto month = digits(text, 2);
    if (!month || !take(text, '-')) return std::nullopt;
    const auto day = digits(text, 2);
    if (!day) return std::nullopt;
    when.year = *year, when.month = *month, when.day = *day;
    // A date alone leaves 00:00:00 with time_given false.
    if (!text.empty()) {
        if (!take(text, 'T') && !take(text, ' ')) return std::nullopt;
        const auto hour = digits(text, 2);
        if (!hour || !take(text, ':')) return std::nullopt;
        const auto minute = digits(text, 2);
        if (!minute) return std::nullopt;
        when.hour = *hour, when.minute = *minute;
        // Seconds are optional, so "22:54" is accepted with second 0.
        if (take(text, ':')) {
            const std::optional<double> s = seconds(text);
            if (!s) return std::nullopt;
            when.second = *s;
        } else if (!text.empty()) {
            return std::nullopt;
        }
        when.time_given = true;
    }
    // For example, 2015-02-29 fails here because 2015 is not a leap year.
    if (!valid_date_time(when)) return std::nullopt;
    return when;
}

std::optional<DateTime> us_date(std::string_view text) {
    DateTime when;
    const auto month = digits(text, 2);
    if (!month || !take(text, '/')) return std::nullopt;
    const auto day = digits(text, 2);
    if (!day || !take(text, '/')) return std::nullopt;
    const auto year = digits(text, 4);
    // The year must end the text, so no time can follow a US date.
    if (!year || !text.empty()) return std::nullopt;
    when.year = *year, when.month = *month, when.day = *day;
    if (!valid_date_time(when)) return std::nullopt;
    return when;
}

}  // namespace exp_slipv

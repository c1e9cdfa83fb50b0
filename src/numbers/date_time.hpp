// A calendar date and time of day, UTC, as an earthquake's origin is
// given: read from ISO text (2015-09-16T22:54:32.86) or a US date
// (09/16/2015), each field checked against the calendar.
#pragma once

#include <optional>
#include <string_view>

namespace exp_slipv {

struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    bool time_given = false;  // false: a date alone, at 00:00:00
};

// YYYY-MM-DD, with T or a blank and hh:mm or hh:mm:ss[.s...] after it.
std::optional<DateTime> iso_date_time(std::string_view text);
// MM/DD/YYYY, as published models write the event's date.
std::optional<DateTime> us_date(std::string_view text);
// Whether the fields name a real day and time (leap years, seconds below 60).
bool valid_date_time(const DateTime& when);

}  // namespace exp_slipv

/*
 * Turns an FSP row's slip columns into a RowSlip. single handles rows without time windows.
 * windowed combines each window's slip and rake into a total and per-window weights; where rakes
 * differ, it also gives components along and across a mean rake. Both count the rows that need a
 * note and keep the first line of each kind, and record turns these into one decision per kind.
 */
#include "model/readers/fsp/fsp_slip.hpp"

#include <cmath>
#include <complex>
#include <numbers>

#include "model/model_error.hpp"
#include "wording/count_text.hpp"

namespace exp_slipv {

namespace {

using std::numbers::pi;

// Windows within this many degrees of each other, modulo 360, share one direction. For the
// mismatch test: SLIP 0.30 m against windows summing to 0.31 m differ by 0.01, which is above
// max(0.005, 0.003), so that is a mismatch; SLIP 2 m against 2.015 m is within max(0.005, 0.02).
constexpr double same_rake_degrees = 1e-6;
constexpr double half_turn = 180.0;
// SLIP and the windows' sum disagree when apart by both.
constexpr double mismatch_relative = 0.01, mismatch_m = 0.005;

double radians(double degrees) { return degrees * (pi / 180.0); }
double degrees(double radians) { return radians * (180.0 / pi); }


}  // namespace

// Negative slip becomes its magnitude, with the rake turned half a turn and not wrapped: -1 m at
// rake 90 gives 1 m at rake 270.
RowSlip FspSlips::single(double slip, double rake, std::int64_t line) {
    RowSlip s{std::fabs(slip), rake, {}, {}, {}};
    if (slip < 0.0) {
        s.rake_deg = rake + half_turn;
        if (negative_++ == 0) first_negative_ = line;
    }
    return s;
}

RowSlip FspSlips::windowed(const std::vector<double>& row, std::optional<double> slip_column, std::optional<double> rake,
                           const FspWindows& w, std::int64_t line) {
    // Each window's slip and rake, a negative slip turned round.
    std::vector<double> amount, direction;
    // used ends one past the last nonzero window, so trailing zero windows are dropped while zero
    // windows in between keep their index.
    std::size_t used = 0;
    for (std::size_t k = 0; k < w.slip_columns.size(); ++k) {
        const double value = row[w.slip_columns[k]];
        // A window's own rake column wins over the row's rake; a zero window with neither gets
        // rake 0.
        const std::optional<double> own = w.rake_columns[k] ? std::optional<double>(row[*w.rake_columns[k]]) : rake;
        if (value != 0.0 && !own) throw ModelError{line, "no rake for time window " + std::to_string(k + 1) + " (rkTW, RAKE or the header's)"};
        amount.push_back(std::fabs(value));
        direction.push_back(own.value_or(0.0) + (value < 0.0 ? half_turn : 0.0));
        if (value != 0.0) used = k + 1;
    }
    amount.resize(used);
    direction.resize(used);
    double total = 0.0;
    std::complex<double> vector = 0.0;
    bool one_direction = true;
    for (std::size_t k = 0; k < used; ++k) {
        total += amount[k];
        vector += std::polar(amount[k], radians(direction[k]));
        // remainder wraps the difference into -180 to 180, so 350 and -10 count as one direction.
        if (amount[k] > 0.0 && std::fabs(std::remainder(direction[k] - direction.front(), 360.0)) > same_rake_degrees) one_direction = false;
    }
    RowSlip s;
    // When every window is zero, the SLIP column, or 0, goes into one window of weight 1.
    if (!(total > 0.0)) {
        // No window slips: the row's SLIP, if any, in the first.
        s = single(slip_column.value_or(0.0), rake.value_or(0.0), line);
        s.weights = {1.0};
        return s;
    }
    for (double a : amount) s.weights.push_back(a / total);
    // Differing rakes partly cancel: 1 m at 0 and 1 m at 90 give about 1.414 m, not 2.
    const double length = one_direction ? total : std::abs(vector);
    s.slip_m = slip_column ? std::fabs(*slip_column) : length;
    if (slip_column && std::fabs(s.slip_m - length) > std::max(mismatch_m, mismatch_relative * s.slip_m))
        if (mismatched_++ == 0) first_mismatch_ = line;
    if (one_direction) {
        s.rake_deg = direction.front();
        return s;
    }
    // The slip-weighted mean rake, each window's rake taken within half a
    // turn of the whole slip's direction so that 350 and 10 mean 0.
    const double whole = degrees(std::arg(vector));
    double mean = 0.0;
    std::vector<double> unwrapped;
    for (std::size_t k = 0; k < used; ++k) {
        // Example: 1 m at 350 and 1 m at 10 give a whole direction of 0. They unwrap to -10 and
        // 10, so the mean is 0, not 180.
        unwrapped.push_back(whole + std::remainder(direction[k] - whole, 360.0));
        mean += amount[k] * unwrapped.back();
    }
    mean /= total;
    // Stretches each window by SLIP over the vector's length, so the components follow the row's
    // SLIP where it is given.
    const double scale = length > 0.0 ? s.slip_m / length : 0.0;
    for (std::size_t k = 0; k < used; ++k) {
        const double angle = radians(unwrapped[k] - mean);
        s.along_m.push_back(scale * amount[k] * std::cos(angle));
        s.across_m.push_back(scale * amount[k] * std::sin(angle));
    }
    s.rake_deg = mean;
    if (two_directions_++ == 0) first_two_directions_ = line;
    return s;
}

void FspSlips::record(RuptureModel& model) const {
    if (negative_ > 0)
        model.decide(first_negative_, "rows", count_text(negative_, "row", "rows") + " with negative slip: slip in the opposite sense, rake + 180 degrees");
    if (mismatched_ > 0)
        model.decide(first_mismatch_, "windows", count_text(mismatched_, "row", "rows") + " whose SLIP differs from their windows' sum: SLIP is the row's slip, "
                                                                          "shared among the windows in proportion to theirs");
    if (two_directions_ > 0)
        model.decide(first_two_directions_, "windows",
                     count_text(two_directions_, "row", "rows") + " with windows of different rakes: SLIP1 along the row's slip-weighted mean rake, "
                                                  "SLIP2 across it, each with its own samples");
}

}  // namespace exp_slipv

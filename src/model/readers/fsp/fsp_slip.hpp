// The slip of an FSP row: its amount, direction and, with time windows,
// each window's share.  Negative slip (in geodetic models) is slip in the
// opposite sense; windows of different rakes give the slip two directions,
// along the row's slip-weighted mean rake and across it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/readers/fsp/fsp_pulse.hpp"

namespace exp_slipv {

struct RowSlip {
    double slip_m = 0.0;  // the whole slip vector's length, >= 0
    double rake_deg = 0.0;
    std::vector<double> weights;  // each window's share of the slip, for the moment rate
    // Each window's slip along the rake and across it, m; empty where every
    // window slips along the rake.
    std::vector<double> along_m, across_m;
};

class FspSlips {
public:
    RowSlip single(double slip, double rake, std::int64_t line);
    // The row's SLIP where it has one is its slip; the windows share it.
    RowSlip windowed(const std::vector<double>& row, std::optional<double> slip, std::optional<double> rake, const FspWindows& windows,
                     std::int64_t line);
    void record(RuptureModel& model) const;

private:
    std::size_t negative_ = 0, mismatched_ = 0, two_directions_ = 0;
    std::int64_t first_negative_ = 0, first_mismatch_ = 0, first_two_directions_ = 0;
};

}  // namespace exp_slipv

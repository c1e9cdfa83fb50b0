// The moment-rate function of an SRF's points, on a grid of step dt: each
// point's slip rates placed at TINIT + k DT and joined by straight lines,
// zero outside its first and last sample:
//
//   r1 .      .--.                     grid  |   |   |   |   |   |
//       \    /    \                    value = the line between the
//   r0 . '--'      '. r(n-1)                   samples on either side
//       TINIT       TINIT + (n-1) DT
//
// The moment column is the integral of that function, exact: within a
// point, the trapezoids of its samples up to the grid time.  Points are
// added in the file's order, each sum the same whatever else runs.
//
// The grid costs what the file holds.  One point's DT or TINIT must not
// set a grid of millions of samples before the rest of the file is read:
// the first points wait until enough samples have come (or the file
// ends), and the grid's step, where no caller chose it, is the first
// point's DT doubled until placing the points costs at most
// the budget's share of the samples read, never
// beyond the coarsest point's DT.  A grid
// that grows beyond that later is thinned to every other sample, which is
// exact: time (2j) dt is the very double j (2 dt).
#pragma once

#include <cstdint>
#include <vector>

#include "moment/moment_series.hpp"

namespace exp_slipv {

struct GridBudget {
    // Grid samples touched (placed or held) that any file may cost,
    double min_grid_work = 0x1p20;
    // and for each sample the file holds.
    double grid_work_per_sample = 64.0;
    // Samples whose points wait before the grid is chosen.
    std::size_t waiting_samples_limit = std::size_t{1} << 20;
};

class SrfMomentRate {
public:
    // dt: the grid's step; 0 for the DT of the first point added, doubled
    // where the file's samples are too few for so fine a grid.
    explicit SrfMomentRate(double dt, GridBudget budget = {}) : limits_(budget), dt_(dt), step_chosen_(dt > 0.0) {}

    // Adds factor * r(t), r the samples at tinit + k dt_s.  A point that
    // would stretch the record beyond max_moment_rate_samples is a
    // ModelError at `line`, when the grid is placed (at the latest when
    // the record is finished).
    void add(const std::vector<double>& samples, double tinit, double dt_s, double factor, std::int64_t line);

    // The record, from its first grid time to one sample past the last
    // point's end; a single sample at 0 when nothing was added (step 1 s
    // where no point gave one).
    MomentRate finish() &&;
    // How often the first point's DT was doubled to make the step; known
    // once the record is finished.
    int doublings() const { return doublings_; }

private:
    struct Waiting {
        std::vector<double> samples;
        double tinit, dt_s, factor;
        std::int64_t line;
    };

    void settle();
    void coarsen_for(double tinit, double end);
    void halve();
    bool may_double() const;
    double budget() const;
    double cost_at(double dt, double tinit, double end) const;
    void widen(double tinit, double end);
    void place(const std::vector<double>& samples, double tinit, double dt_s, double factor, std::int64_t line);
    void make_room(std::int64_t first, std::int64_t end, std::int64_t line);  // grid indices [first, end)

    GridBudget limits_;
    double dt_;
    bool step_chosen_;
    bool settled_ = false;
    int doublings_ = 0;
    std::vector<Waiting> waiting_;
    std::size_t waiting_samples_ = 0;
    double samples_read_ = 0.0;
    double largest_dt_ = 0.0;  // of the points added
    double work_ = 0.0;  // grid samples placed so far
    double lo_s_ = 0.0, hi_s_ = 0.0;  // the times placed, and 0
    bool any_ = false;
    std::int64_t first_ = 0;  // grid index of rate_[0]
    std::vector<double> rate_, moment_;
    std::vector<double> completed_;  // whole moments counted from this sample on
};

}  // namespace exp_slipv

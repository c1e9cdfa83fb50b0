#include "inspect/srf_moment_rate.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/model_error.hpp"
#include "source/source.hpp"

namespace exp_slipv {

namespace {

// Grid indices beyond this are refused before they become integers.
constexpr double farthest_index = 0x1p52;

std::int64_t index_at_or_after(double t, double dt) {
    auto k = static_cast<std::int64_t>(std::ceil(t / dt));
    while (sample_time(k - 1, dt) >= t) --k;
    while (sample_time(k, dt) < t) ++k;
    return k;
}

std::int64_t index_at_or_before(double t, double dt) {
    auto k = static_cast<std::int64_t>(std::floor(t / dt));
    while (sample_time(k + 1, dt) <= t) ++k;
    while (sample_time(k, dt) > t) --k;
    return k;
}

// Doublings that take any positive double's step past the largest.
constexpr int most_doublings = 2100;

std::string too_long(double dt) {
    return "the moment rate would need more than " + std::to_string(max_moment_rate_samples) +
           " samples of dt = " + std::to_string(dt) + " s to reach this point";
}

}  // namespace

// What placing a point over [tinit, end] costs, in grid samples of step
// dt, with the whole grid it leaves: its span and the grid's extent.
double SrfMomentRate::cost_at(double dt, double tinit, double end) const {
    const double lo = std::min({lo_s_, tinit, 0.0}), hi = std::max(hi_s_, end);
    return (end - tinit) / dt + 1.0 + (hi - lo) / dt + 2.0;
}

double SrfMomentRate::budget() const { return std::max(limits_.min_grid_work, limits_.grid_work_per_sample * samples_read_); }

void SrfMomentRate::add(const std::vector<double>& r, double tinit, double dt_s, double factor, std::int64_t line) {
    if (r.empty()) return;
    const double end = tinit + static_cast<double>(r.size() - 1) * dt_s;
    samples_read_ += static_cast<double>(r.size());
    largest_dt_ = std::max(largest_dt_, dt_s);
    if (!settled_) {
        waiting_.push_back({r, tinit, dt_s, factor, line});
        waiting_samples_ += r.size();
        if (waiting_samples_ > limits_.waiting_samples_limit) settle();
        return;
    }
    if (!step_chosen_) coarsen_for(tinit, end);
    work_ += cost_at(dt_, tinit, end);
    widen(tinit, end);
    place(r, tinit, dt_s, factor, line);
}

void SrfMomentRate::widen(double tinit, double end) {
    lo_s_ = std::min(lo_s_, tinit);
    hi_s_ = std::max(hi_s_, end);
}

// The grid for the points that waited: the first DT, doubled while they
// would cost more than the budget; then each placed in the file's order.
void SrfMomentRate::settle() {
    settled_ = true;
    if (waiting_.empty()) return;
    if (dt_ <= 0.0) dt_ = waiting_.front().dt_s;
    const auto cost = [this](double dt) {
        double total = 0.0;
        double lo = lo_s_, hi = hi_s_;
        for (const Waiting& w : waiting_) {
            const double end = w.tinit + static_cast<double>(w.samples.size() - 1) * w.dt_s;
            total += (end - w.tinit) / dt + 1.0;
            lo = std::min(lo, w.tinit);
            hi = std::max(hi, end);
        }
        return total + (hi - lo) / dt + 2.0;
    };
    if (!step_chosen_)
        while (!(cost(dt_) <= budget()) && may_double()) {
            dt_ *= 2.0;
            ++doublings_;
        }
    work_ = cost(dt_);
    std::vector<Waiting> waiting = std::move(waiting_);
    waiting_ = {};
    for (const Waiting& w : waiting) {
        widen(w.tinit, w.tinit + static_cast<double>(w.samples.size() - 1) * w.dt_s);
        place(w.samples, w.tinit, w.dt_s, w.factor, w.line);
    }
}

// A step no coarser than the coarsest point's DT: beyond it, a grid too
// long is a TINIT too far, which is refused.
bool SrfMomentRate::may_double() const { return 2.0 * dt_ <= largest_dt_ && doublings_ < most_doublings; }

// Doubles the step until the point at [tinit, end] fits the budget.
void SrfMomentRate::coarsen_for(double tinit, double end) {
    while (!(work_ + cost_at(dt_, tinit, end) <= budget()) && may_double()) halve();
}

// Every other grid sample kept: those at even indices, whose times are the
// coarse grid's to the bit.  A whole moment counted from an odd index
// counts from the next even one.
void SrfMomentRate::halve() {
    dt_ *= 2.0;
    ++doublings_;
    if (!any_) return;
    const std::int64_t old_end = first_ + static_cast<std::int64_t>(rate_.size());
    const std::int64_t new_first = (first_ + 1) >> 1;  // ceil(first / 2)
    const std::int64_t new_end = (old_end >> 1) + 1;   // room for a moment moved past the end
    const auto size = static_cast<std::size_t>(new_end - new_first);
    const auto old_size = rate_.size();
    if (size > old_size) {
        rate_.resize(size, 0.0);
        moment_.resize(size, 0.0);
    }
    std::vector<double> completed(size, 0.0);
    for (std::size_t k = 0; k < size; ++k) {
        const std::int64_t i = 2 * (new_first + static_cast<std::int64_t>(k)) - first_;  // old position
        const auto at = static_cast<std::size_t>(i);
        if (i >= 1 && at - 1 < old_size) completed[k] += completed_[at - 1];
        if (at < old_size) completed[k] += completed_[at];
        rate_[k] = at < old_size ? rate_[at] : 0.0;
        moment_[k] = at < old_size ? moment_[at] : 0.0;
    }
    rate_.resize(size);
    moment_.resize(size);
    completed_ = std::move(completed);
    first_ = new_first;
}

void SrfMomentRate::make_room(std::int64_t first, std::int64_t end, std::int64_t line) {
    if (!any_) {
        first_ = std::min<std::int64_t>(0, first);
        any_ = true;
    }
    const std::int64_t new_first = std::min(first_, first);
    const std::int64_t old_end = first_ + static_cast<std::int64_t>(rate_.size());
    const std::int64_t new_end = std::max(old_end, end);
    if (new_end - new_first > max_moment_rate_samples) throw ModelError{line, too_long(dt_)};
    if (new_end - new_first > static_cast<std::int64_t>(rate_.capacity())) {
        const std::string problem = record_memory_problem(static_cast<double>(new_end - new_first));
        if (!problem.empty()) throw ModelError{line, problem};
    }
    if (new_first < first_) {
        const auto extra = static_cast<std::size_t>(first_ - new_first);
        rate_.insert(rate_.begin(), extra, 0.0);
        moment_.insert(moment_.begin(), extra, 0.0);
        completed_.insert(completed_.begin(), extra, 0.0);
        first_ = new_first;
    }
    const auto size = static_cast<std::size_t>(new_end - first_);
    rate_.resize(size, 0.0);
    moment_.resize(size, 0.0);
    completed_.resize(size, 0.0);
}

void SrfMomentRate::place(const std::vector<double>& r, double tinit, double dt_s, double factor, std::int64_t line) {
    const std::size_t n = r.size();
    const double end = tinit + static_cast<double>(n - 1) * dt_s;
    if (!(std::fabs(tinit / dt_) < farthest_index && std::fabs(end / dt_) < farthest_index))
        throw ModelError{line, too_long(dt_)};
    const std::int64_t lo = index_at_or_after(tinit, dt_);
    const std::int64_t hi = index_at_or_before(end, dt_);
    // One sample past the end: the record ends at rest, and the point's
    // whole moment counts from there.
    make_room(std::min(lo, hi + 1), hi + 2, line);

    const double per_sample = 1.0 / dt_s;
    const double last_start = static_cast<double>(n > 1 ? n - 2 : 0);  // of the last straight line
    double trapezoids = 0.0;  // the samples' integral up to sample k, in DT
    std::size_t k = 0;
    bool finite = true;
    for (std::int64_t j = lo; j <= hi; ++j) {
        const double u = (sample_time(j, dt_) - tinit) * per_sample;
        double value = r[0], within = 0.0;
        if (n > 1) {
            // The whole samples before u, kept within the record: truncating
            // the clamped u is its floor, without a call.
            const auto at = static_cast<std::size_t>(static_cast<std::int64_t>(std::clamp(u, 0.0, last_start)));
            for (; k < at; ++k) trapezoids += 0.5 * (r[k] + r[k + 1]);
            const double frac = u - static_cast<double>(k);
            const double step = r[k + 1] - r[k];
            value = r[k] + frac * step;
            within = frac * r[k] + 0.5 * frac * frac * step;
        }
        const auto i = static_cast<std::size_t>(j - first_);
        rate_[i] += factor * value;
        moment_[i] += factor * dt_s * (trapezoids + within);
        finite &= std::isfinite(rate_[i]) && std::isfinite(moment_[i]);
    }
    for (; k + 1 < n; ++k) trapezoids += 0.5 * (r[k] + r[k + 1]);
    double& completed = completed_[static_cast<std::size_t>(hi + 1 - first_)];
    completed += factor * dt_s * trapezoids;
    if (!finite || !std::isfinite(completed)) throw ModelError{line, "the moment rate, summed up to here, is beyond a double"};
}

MomentRate SrfMomentRate::finish() && {
    if (!settled_) settle();
    MomentRate result;
    result.dt = dt_ > 0.0 ? dt_ : 1.0;
    if (!any_) {
        result.rate.assign(1, 0.0);
        result.moment.assign(1, 0.0);
        return result;
    }
    double ended = 0.0;
    for (std::size_t i = 0; i < moment_.size(); ++i) {
        ended += completed_[i];
        moment_[i] += ended;
    }
    result.first_index = first_;
    result.rate = std::move(rate_);
    result.moment = std::move(moment_);
    return result;
}

}  // namespace exp_slipv

/*
 * Forms the moment rate of a CMTSOLUTION list as Gaussians on one grid. list_gaussians picks a
 * step from dt, or from the list's half durations and shifts. On each trial step it rebuilds the
 * Gaussians with gaussians and measures them with span_of, since how far short half durations are
 * widened depends on the step. The span sets the record's first index and length; gaussian_rate
 * fills the rates and a running trapezoid sum gives the moment.
 */
#include "inspect/cmt/list_moment_rate.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/model_error.hpp"
#include "moment/record_limits.hpp"

namespace exp_slipv {

namespace {

// Steps of the grid in the shortest half duration, where the solver's DT
// is not given.
constexpr double steps_per_half_duration = 20.0;
// The grid's step where no half duration is positive and all sources
// share one time.
constexpr double lone_step_s = 0.01;
// Samples of the record around each Gaussian, in deviations.
constexpr double reach_in_deviations = 10.0;
// The longest record made: a grid finer than this is coarsened.
constexpr double most_samples = static_cast<double>(std::int64_t{1} << 22);
// Doublings that take any positive double's step past the largest.
constexpr int most_doublings = 2100;

// Shifts times so the earliest usable source sits at 0. A negative half duration counts as 0, and
// any under least_half_duration_steps steps is raised to that and counted in widened, which is
// reset on each call.
std::vector<GaussianSource> gaussians(const CmtList& list, double earliest, double dt, std::uint64_t& widened) {
    std::vector<GaussianSource> out;
    widened = 0;
    const double least = least_half_duration_steps * dt;
    for (const CmtSource& s : list.sources) {
        if (!s.usable) continue;
        const double half = std::max(s.half_duration_s, 0.0);
        if (half < least) ++widened;
        out.push_back({s.moment_nm, s.time_shift_s - earliest, s.half_duration_s, std::max(half, least) / half_duration_per_deviation});
    }
    return out;
}

struct Span {
    double low = 0.0, high = 0.0;
};

// Covers reach_in_deviations deviations either side of each centre; list_gaussians calls it only
// with at least one source, as an empty list leaves low above high.
Span span_of(const std::vector<GaussianSource>& list) {
    Span s{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const GaussianSource& g : list) {
        s.low = std::min(s.low, g.time_shift_s - reach_in_deviations * g.deviation_s);
        s.high = std::max(s.high, g.time_shift_s + reach_in_deviations * g.deviation_s);
    }
    return s;
}

}  // namespace

ListGaussians list_gaussians(const CmtList& list, double dt, int threads) {
    ListGaussians out;
    double shortest = std::numeric_limits<double>::infinity();
    bool any = false;
    for (const CmtSource& s : list.sources) {
        if (!s.usable) continue;
        out.earliest_shift_s = any ? std::min(out.earliest_shift_s, s.time_shift_s) : s.time_shift_s;
        any = true;
        if (s.half_duration_s > 0.0) shortest = std::min(shortest, s.half_duration_s);
    }
    // With no usable source, the sources stay empty and the rate stays as default-built.
    if (!any) return out;
    double step = dt;
    if (!(step > 0.0)) {
        double latest = out.earliest_shift_s;
        for (const CmtSource& s : list.sources)
            if (s.usable) latest = std::max(latest, s.time_shift_s);
        // Without dt the step is a twentieth of the shortest positive half duration, so 0.5 s
        // gives 0.025 s. With none positive, the shifts' range takes a quarter of most_samples
        // steps, or the step is lone_step_s where all shifts coincide.
        step = std::isfinite(shortest) ? shortest / steps_per_half_duration
                                       : (latest > out.earliest_shift_s ? (latest - out.earliest_shift_s) / most_samples * 4.0 : lone_step_s);
    }
    for (int doublings = 0;; ++doublings) {
        out.sources = gaussians(list, out.earliest_shift_s, step, out.widened);
        const Span span = span_of(out.sources);
        const double samples = (span.high - span.low) / step;
        // With dt the step never doubles: the record fits or the call throws. The bound of
        // max_moment_rate_samples - 2 keeps the rows from floor to ceil, inclusive, within
        // max_moment_rate_samples.
        if (!std::isfinite(samples) || doublings > most_doublings ||
            (dt > 0.0 && samples > static_cast<double>(max_moment_rate_samples - 2)))
            throw ModelError{0, "the moment rate would need more than " + std::to_string(max_moment_rate_samples) +
                                    " samples of dt = " + std::to_string(step) + " s: the time shifts span " +
                                    std::to_string(span.high - span.low) + " s"};
        // Without dt the step doubles until the span takes at most most_samples steps, and each
        // doubling widens more half durations.
        if (dt > 0.0 || samples <= most_samples) {
            out.rate.first_index = static_cast<std::int64_t>(std::floor(span.low / step));
            const auto last = static_cast<std::int64_t>(std::ceil(span.high / step));
            out.rate.rate.resize(static_cast<std::size_t>(last - out.rate.first_index + 1));
            break;
        }
        step *= 2.0;
    }
    out.rate.dt = step;
    // gaussian_rate is given the record with its first_index, dt and length already set.
    out.rate.rate = gaussian_rate(out.sources, out.rate, threads);
    out.rate.moment.resize(out.rate.rate.size());
    double moment = 0.0;
    for (std::size_t k = 0; k < out.rate.rate.size(); ++k) {
        // Trapezoid rule from moment[0] = 0: rates 0, 2, 2 at a step of 0.5 give moments 0, 0.5,
        // 1.5.
        if (k > 0) moment += 0.5 * (out.rate.rate[k - 1] + out.rate.rate[k]) * step;
        out.rate.moment[k] = moment;
    }
    return out;
}

}  // namespace exp_slipv

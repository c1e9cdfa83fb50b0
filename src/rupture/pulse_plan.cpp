/*
 * Plans how each distinct pulse of a rupture is sampled at dt, then turns those plans into a
 * subfault's SRF slip-rate samples in cm/s. The constructor gathers the pulses of subfaults with
 * slip in order of first use, plans them in parallel, and throws a ModelError at the first
 * subfault whose pulse has no plan. Plans are keyed by the Source's address, so each later lookup
 * through of() must pass the very Source object the model holds. Samples are kept only for shared
 * pulses within sample_cache_limit; otherwise unit_samples and samples work them out again with
 * the same scale and the same multiplications, so kept and recomputed samples match. Samples a
 * file gave at this dt skip the scaling.
 */
#include "rupture/pulse_plan.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/model_error.hpp"
#include "parallel/parallel.hpp"
#include "source/shape.hpp"
#include "source/shape_math.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// SRF slips are in cm; the model's slips are in metres.
constexpr double cm_per_m = 100.0;

// v(k dt), never below 0: a closed form made of differences may round a
// zero of v to a tiny negative number, which no slip rate is.
double rate_sample(const Source& source, std::int64_t k, double dt) {
    const double v = source.velocity(sample_time(k, dt));
    // Only a pulse that may reverse keeps negative samples.
    return source.may_reverse() ? v : std::max(0.0, v);
}

// The first k with 1 - s(k dt) < endless_cut; -1 past the limit.
std::int64_t endless_last(const Source& source, double dt) {
    const auto complete = [&](std::int64_t k) { return 1.0 - source.slip(sample_time(k, dt)) < endless_cut; };
    // Doubles high until the slip is complete, then bisects between the last incomplete power of
    // two and it. This relies on completeness never being lost once reached, which holds while s
    // does not decrease. Example: first complete at k = 5: high runs 1, 2, 4, 8; low = 4; mid 6 is
    // complete, so high = 6; mid 5 is complete, so high = 5; the gap is 1 and 5 is returned.
    std::int64_t high = 1;
    while (!complete(high)) {
        if (high > max_pulse_samples) return -1;
        high *= 2;
    }
    std::int64_t low = high / 2;  // not complete, or 0
    // With high = 1 complete, low is 0, which may itself be complete and is the answer then;
    // otherwise low = 0 is incomplete as the bisection needs.
    if (low == 0 && complete(0)) return 0;
    while (high - low > 1) {
        const std::int64_t mid = low + (high - low) / 2;
        (complete(mid) ? high : low) = mid;
    }
    return high;
}

// The first k with k dt at or after the end; -1 past the limit.
std::int64_t finite_last(const Source& source, double dt) {
    const double end = source.duration();
    const double estimate = std::ceil(end / dt);
    // Written as a negation so that a NaN or infinite estimate is refused as well.
    if (!(estimate <= static_cast<double>(max_pulse_samples))) return -1;
    auto k = static_cast<std::int64_t>(estimate);
    while (k > 0 && sample_time(k - 1, dt) >= end) --k;
    while (sample_time(k, dt) < end) ++k;
    return k;
}


// The plan of one pulse, or the reason it has none.
struct Planned {
    // Left empty when the pulse could be planned.
    PulsePlan plan;
    std::string problem;
};

// Samples a file gave at this dt are carried as written, with a closing 0
// where they end above it; the correction is how far their sum is from
// the slip they stand for.
Planned plan_recorded(const Source& source, const std::vector<double>& recorded, double dt) {
    Planned result;
    PulsePlan& plan = result.plan;
    plan.dt = dt;
    // When the record already ends in 0, that 0 is sample K; otherwise K is one past the record
    // and a 0 is added there. Example: {1, 2, 0} and {1, 2} both give K = 2.
    plan.last = static_cast<std::int64_t>(recorded.size()) - (!recorded.empty() && recorded.back() == 0.0 ? 1 : 0);
    double sum = 0.0;
    for (double w : recorded) sum += w;
    // The scale stays 1: recorded samples are carried as written, and only their distance from
    // unit area is reported.
    plan.correction = std::fabs(dt * sum - 1.0);
    // The end time, but at least dt, so a record of one sample still spans a step.
    plan.rise_time_95 = shape_math::slip_time(source, 0.95, std::max(plan.end_time(), dt));
    return result;
}

Planned plan_pulse(const Source& source, double dt, bool keep_samples) {
    // A record at this dt wins over the closed form.
    if (const std::vector<double>* recorded = source.recorded_samples(dt)) return plan_recorded(source, *recorded, dt);
    Planned result;
    PulsePlan& plan = result.plan;
    plan.dt = dt;
    plan.last = source.endless() ? endless_last(source, dt) : finite_last(source, dt);
    // A K at the limit is refused too, since K + 1 samples are stored.
    if (plan.last < 0 || plan.last >= max_pulse_samples) {
        result.problem = "the pulse (" + describe_pulse(source) + ") needs more than " + std::to_string(max_pulse_samples) +
                         " samples at dt = " + short_number(dt) + " s";
        return result;
    }
    double sum = 0.0;
    if (keep_samples) plan.unit_samples.resize(static_cast<std::size_t>(plan.last) + 1);
    // Sample K is left out of the sum; it is written as 0.
    for (std::int64_t k = 0; k < plan.last; ++k) {
        const double v = rate_sample(source, k, dt);
        sum += v;
        if (keep_samples) plan.unit_samples[static_cast<std::size_t>(k)] = v;
    }
    const double area = dt * sum;
    // The negated test also refuses a NaN area, so 1/area below is finite and positive.
    if (!(area > 0.0) || !std::isfinite(area)) {
        result.problem = "the pulse (" + describe_pulse(source) + ") has no sample above 0 at dt = " + short_number(dt) +
                         " s: give a smaller --dt";
        return result;
    }
    plan.scale = 1.0 / area;
    plan.correction = std::fabs(area - 1.0);
    // Does nothing when the samples are not kept; the scale is stored for recomputing them.
    for (double& v : plan.unit_samples) v *= plan.scale;
    if (keep_samples) plan.unit_samples.back() = 0.0;
    plan.rise_time_95 = shape_math::slip_time(source, 0.95, std::max(plan.end_time(), dt));
    return result;
}

}  // namespace

std::string describe_pulse(const Source& source) {
    std::string text = source.name();
    for (const SourceParameter& p : source.parameters()) {
        // A unit of "1" means a plain number and is not printed.
        text += ", " + p.name + " = " + short_number(p.value);
        if (p.unit != "1") text += " " + p.unit;
    }
    return text;
}

double PulsePlan::end_time() const { return sample_time(last, dt); }

// Plans are built once here and read without change afterwards, so the const accessors may run on
// many threads.
PulsePlans::PulsePlans(const RuptureModel& model, double dt, int threads) : dt_(dt) {
    // The distinct pulses of subfaults with slip, in order of first use, and
    // how many points use each.
    std::vector<const Subfault*> first_use;
    std::unordered_map<const Source*, std::size_t> users;
    std::vector<const Source*> sources;
    const auto use = [&](const Subfault& s, const Source* source) {
        // The counter counts uses, not subfaults: a subfault whose own pulse and window pulses
        // coincide adds one for each.
        if (users[source]++ == 0) {
            first_use.push_back(&s);
            sources.push_back(source);
        }
    };
    for (const Subfault& s : model.subfaults) {
        // Also skips NaN and negative slips, matching the checks in samples and sample_count.
        if (!(s.slip_m > 0.0)) continue;
        use(s, s.source.get());
        for (const Subfault::WindowSlip& w : s.directions) use(s, w.pulse.get());
    }
    std::vector<Planned> planned(first_use.size());
    // Samples are kept for pulses that several points share, within the
    // budget; the others are worked out again for each point.
    std::vector<bool> keep(first_use.size(), false);
    for (std::size_t i = 0; i < first_use.size(); ++i) keep[i] = users[sources[i]] > 1;
    // Each task plans its own range of distinct pulses and writes only to its own entries of
    // planned.
    run_tasks(threads, [&](int part) {
        const IndexRange range = part_of(first_use.size(), part, threads);
        for (std::size_t i = range.begin; i < range.end; ++i) planned[i] = plan_pulse(*sources[i], dt, keep[i]);
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < first_use.size(); ++i) {
        // Checked in first-use order after all tasks end, so the same subfault is named for any
        // thread count.
        if (!planned[i].problem.empty()) throw ModelError{first_use[i]->line, planned[i].problem};
        std::vector<double>& unit = planned[i].plan.unit_samples;
        // The budget is handed out in first-use order; samples that would pass it are freed, and a
        // later, shorter set may still fit.
        if (kept + unit.size() > sample_cache_limit) std::vector<double>().swap(unit);
        kept += unit.size();
        plans_.emplace(sources[i], std::move(planned[i].plan));
    }
}

std::int64_t PulsePlans::sample_count(const Subfault& subfault) const {
    if (!(subfault.slip_m > 0.0)) return 0;
    // A subfault with windows takes its count from the windows' pulses rather than its own.
    if (subfault.directions.empty()) return of(*subfault.source).last + 1;
    std::int64_t count = 0;
    for (const Subfault::WindowSlip& w : subfault.directions) count = std::max(count, of(*w.pulse).last + 1);
    return count;
}

// Three sources in turn: kept samples, then the file's record padded with 0 to K + 1, then the
// closed form times the stored scale, with sample K written as 0.
void PulsePlans::unit_samples(const Source& source, std::vector<double>& out) const {
    const PulsePlan& plan = of(source);
    if (!plan.unit_samples.empty()) {
        out = plan.unit_samples;
        return;
    }
    if (const std::vector<double>* recorded = source.recorded_samples(dt_)) {
        out = *recorded;
        out.resize(static_cast<std::size_t>(plan.last) + 1, 0.0);
        return;
    }
    out.resize(static_cast<std::size_t>(plan.last) + 1);
    for (std::int64_t k = 0; k < plan.last; ++k) out[static_cast<std::size_t>(k)] = rate_sample(source, k, dt_) * plan.scale;
    out.back() = 0.0;
}

void PulsePlans::window_samples(const Subfault& subfault, double (*part)(const Subfault::WindowSlip&), std::vector<double>& out) const {
    // Each window's pulse may be shorter than the longest, so it fills only the front of out and
    // the rest stays 0.
    out.assign(static_cast<std::size_t>(sample_count(subfault)), 0.0);
    std::vector<double> unit;
    for (const Subfault::WindowSlip& w : subfault.directions) {
        const double slip_cm = part(w) * cm_per_m;
        if (slip_cm == 0.0) continue;
        unit_samples(*w.pulse, unit);
        for (std::size_t k = 0; k < unit.size(); ++k) out[k] += slip_cm * unit[k];
    }
}

void PulsePlans::across_samples(const Subfault& subfault, std::vector<double>& out) const {
    out.clear();
    if (!(subfault.slip_m > 0.0)) return;
    // Windows whose rakes differ by half turns slip along the one line: no u2.
    if (std::all_of(subfault.directions.begin(), subfault.directions.end(), [](const Subfault::WindowSlip& w) { return w.across_m == 0.0; }))
        return;
    window_samples(subfault, [](const Subfault::WindowSlip& w) { return w.across_m; }, out);
}

void PulsePlans::samples(const Subfault& subfault, std::vector<double>& out) const {
    out.clear();
    if (!(subfault.slip_m > 0.0)) return;
    if (!subfault.directions.empty()) {
        window_samples(subfault, [](const Subfault::WindowSlip& w) { return w.along_m; }, out);
        return;
    }
    const PulsePlan& plan = of(*subfault.source);
    const double slip_cm = subfault.slip_m * cm_per_m;
    out.resize(static_cast<std::size_t>(plan.last) + 1);
    // The record is copied at its own length; out is K + 1 long, which is one longer only when the
    // record has no closing 0.
    if (const std::vector<double>* recorded = subfault.source->recorded_samples(dt_)) {
        for (std::size_t k = 0; k < recorded->size(); ++k) out[k] = slip_cm * (*recorded)[k];
        out.back() = 0.0;  // the last written, or the closing 0
        return;
    }
    if (!plan.unit_samples.empty()) {
        for (std::size_t k = 0; k < out.size(); ++k) out[k] = slip_cm * plan.unit_samples[k];
        return;
    }
    for (std::int64_t k = 0; k < plan.last; ++k)
        out[static_cast<std::size_t>(k)] = slip_cm * (rate_sample(*subfault.source, k, dt_) * plan.scale);
    out.back() = 0.0;
}

}  // namespace exp_slipv

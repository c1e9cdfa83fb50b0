#include "cmtsolution/point_sources.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "parallel/parallel.hpp"

namespace exp_slipv {

namespace {

// Two directions' weights that agree to this are one time function.
constexpr double same_function_tolerance = 1e-12;
constexpr double half_turn_deg = 180.0;
constexpr double quarter_turn_deg = 90.0;

double degrees_of(double radians) { return radians * (half_turn_deg / std::numbers::pi); }

// The windows' pulses weighted by one direction's slips, sum `total`.
std::vector<PulseTerm> direction_terms(const Subfault& s, double (*part)(const Subfault::WindowSlip&), double total) {
    std::vector<PulseTerm> terms;
    for (const Subfault::WindowSlip& w : s.directions)
        if (part(w) != 0.0) terms.push_back({w.pulse.get(), part(w) / total});
    return terms;
}

bool same_function(const std::vector<PulseTerm>& a, const std::vector<PulseTerm>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].pulse != b[k].pulse || std::fabs(a[k].weight - b[k].weight) > same_function_tolerance) return false;
    return true;
}

// A direction of slip as a source: a negative slip is a positive one
// half a turn round.
PointSource direction_source(std::size_t index, const Subfault& s, double rake_deg, double slip_m, std::vector<PulseTerm> terms) {
    const double turn = slip_m < 0.0 ? half_turn_deg : 0.0;
    return {index, rake_deg + turn, s.rigidity_pa * s.area_m2 * std::fabs(slip_m), std::move(terms), {}};
}

bool all_positive(const std::vector<PulseTerm>& terms) {
    return std::all_of(terms.begin(), terms.end(), [](const PulseTerm& t) { return t.weight >= 0.0; });
}

void add_sources(std::size_t index, const Subfault& s, std::vector<PointSource>& out) {
    if (!(s.slip_m > 0.0) || !(s.moment_nm() > 0.0)) return;
    if (s.directions.empty()) {
        out.push_back({index, s.rake_deg, s.moment_nm(), {{s.source.get(), 1.0}}, {}});
        return;
    }
    const double along = s.along_m(), across = s.across_m();
    const auto along_part = [](const Subfault::WindowSlip& w) { return w.along_m; };
    const auto across_part = [](const Subfault::WindowSlip& w) { return w.across_m; };
    std::vector<PulseTerm> a = along != 0.0 ? direction_terms(s, along_part, along) : std::vector<PulseTerm>{};
    std::vector<PulseTerm> b = across != 0.0 ? direction_terms(s, across_part, across) : std::vector<PulseTerm>{};
    if (!all_positive(a) || !all_positive(b) || (a.empty() && b.empty())) {
        // Windows that slip both ways along one direction: no single pulse
        // of that direction exists, so each window is a source of its own,
        // along its own slip vector.
        for (const Subfault::WindowSlip& w : s.directions) {
            const double length = std::hypot(w.along_m, w.across_m);
            if (length > 0.0)
                out.push_back(direction_source(index, s, s.rake_deg + degrees_of(std::atan2(w.across_m, w.along_m)), length,
                                               {{w.pulse.get(), 1.0}}));
        }
        return;
    }
    if (b.empty() || (!a.empty() && same_function(a, b))) {
        // One function: one source along the slip vector.
        const double rake = s.rake_deg + (b.empty() ? 0.0 : degrees_of(std::atan2(across, along)));
        out.push_back(direction_source(index, s, rake, b.empty() ? along : std::hypot(along, across), a));
        return;
    }
    if (!a.empty()) out.push_back(direction_source(index, s, s.rake_deg, along, std::move(a)));
    out.push_back(direction_source(index, s, s.rake_deg + quarter_turn_deg, across, std::move(b)));
}

// The spread of sum w v from the terms' own: the weighted means, and the
// variances with the means' scatter about their mean.
TimeSpread combined_spread(const std::vector<PulseTerm>& terms, const std::unordered_map<const Source*, TimeSpread>& spreads) {
    if (terms.size() == 1) return spreads.at(terms.front().pulse);
    double mean = 0.0;
    for (const PulseTerm& t : terms) mean += t.weight * spreads.at(t.pulse).centroid;
    double variance = 0.0;
    for (const PulseTerm& t : terms) {
        const TimeSpread& one = spreads.at(t.pulse);
        const double d = one.centroid - mean;
        variance += t.weight * (one.deviation * one.deviation + d * d);
    }
    return {mean, std::sqrt(std::fmax(variance, 0.0))};
}

}  // namespace

std::vector<PointSource> point_sources(const RuptureModel& model, int threads) {
    std::vector<PointSource> sources;
    for (std::size_t i = 0; i < model.subfaults.size(); ++i) add_sources(i, model.subfaults[i], sources);

    std::unordered_map<const Source*, TimeSpread> spreads;
    std::vector<const Source*> distinct;
    for (const PointSource& s : sources)
        for (const PulseTerm& t : s.terms)
            if (spreads.emplace(t.pulse, TimeSpread{}).second) distinct.push_back(t.pulse);
    std::vector<TimeSpread> worked(distinct.size());
    run_tasks(threads, [&](int part) {
        const IndexRange r = part_of(distinct.size(), part, threads);
        for (std::size_t k = r.begin; k < r.end; ++k) worked[k] = distinct[k]->spread();
    });
    for (std::size_t k = 0; k < distinct.size(); ++k) spreads[distinct[k]] = worked[k];
    for (PointSource& s : sources) s.spread = combined_spread(s.terms, spreads);
    return sources;
}

double source_slip(const PointSource& source, double t) {
    double s = 0.0;
    for (const PulseTerm& term : source.terms) s += term.weight * term.pulse->slip(t);
    return s;
}

}  // namespace exp_slipv

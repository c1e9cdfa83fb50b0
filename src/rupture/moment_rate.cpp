#include "rupture/moment_rate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "parallel/cancellation.hpp"
#include "moment/corner_fit.hpp"
#include "wording/figure_text.hpp"
#include "model/model_error.hpp"
#include "parallel/parallel.hpp"
#include "parallel/progress.hpp"
#include "rupture/onset_phases.hpp"

namespace exp_slipv {

namespace {

using Complex = std::complex<double>;

constexpr std::size_t bins_per_block = 32;

// Where a subfault's pulse is not zero: its onset to its end.
struct Window {
    double start, end;
};

Window window_of(const Subfault& s, const PulsePlans& plans) {
    return {s.onset_s, s.onset_s + plans.of(*s.source).end_time()};
}

std::int64_t first_index_at_or_after(double t, double dt) {
    auto k = static_cast<std::int64_t>(std::ceil(t / dt));
    while (k > 0 && sample_time(k - 1, dt) >= t) --k;
    while (sample_time(k, dt) < t) ++k;
    return k;
}

std::int64_t last_index_at_or_before(double t, double dt) {
    auto k = static_cast<std::int64_t>(std::floor(t / dt));
    while (sample_time(k + 1, dt) <= t) ++k;
    while (k > 0 && sample_time(k, dt) > t) --k;
    return k;
}

// A complex number in the two lanes of one register, (re, im): both parts
// of a sum or a product in one instruction.
using Lanes = double __attribute__((vector_size(2 * sizeof(double))));

// The sum of M0 e^(-i omega t) over a pulse's subfaults at each bin of a
// block.
struct Phases {
    std::array<Lanes, bins_per_block> sum;  // (re, im) of each bin
};

// z times the step (sr, si) as z (sr, sr) + (zi, zr) (-si, si), that is
// (zr sr - zi si, zi sr + zr si): the roundings of a complex product, since
// a - b is a + (-b) and a sum does not hang on the order of its operands.
Lanes times(Lanes z, Lanes step_re, Lanes step_im) { return z * step_re + __builtin_shufflevector(z, z, 1, 0) * step_im; }

// Advances `together` terms across a block: e^(-i omega t) exact at the
// block's first bin (omega0) and multiplied by its step from bin to bin.
// The terms advance side by side, so that their products do not wait on
// one another; each bin still adds them in the terms' order.
template <std::size_t together>
void advance_terms(const std::pair<double, double>* terms, const Complex* steps, double omega0, std::size_t count,
                   Phases& phases) {
    Lanes z[together], step_re[together], step_im[together];
    for (std::size_t b = 0; b < together; ++b) {
        const Complex first = terms[b].first * std::polar(1.0, -omega0 * terms[b].second);
        z[b] = Lanes{first.real(), first.imag()};
        step_re[b] = Lanes{steps[b].real(), steps[b].real()};
        step_im[b] = Lanes{-steps[b].imag(), steps[b].imag()};
    }
    for (std::size_t j = 0; j < count; ++j) {
        Lanes sum = phases.sum[j];
        for (std::size_t b = 0; b < together; ++b) sum += z[b];
        phases.sum[j] = sum;
        for (std::size_t b = 0; b < together; ++b) z[b] = times(z[b], step_re[b], step_im[b]);
    }
}

// Adds each term's M0 e^(-i omega_j t) to bin j, term after term as the
// terms come, four at a time and then the rest one by one, all in one form
// whose products are a complex multiplication's: the sums are those of one
// term at a time to the bit.
void add_phases(const std::vector<std::pair<double, double>>& terms, const Complex* steps, double omega0,
                std::size_t count, Phases& phases) {
    constexpr std::size_t together = 4;
    phases.sum.fill(Lanes{0.0, 0.0});
    std::size_t t = 0;
    for (; t + together <= terms.size(); t += together) advance_terms<together>(&terms[t], &steps[t], omega0, count, phases);
    for (; t < terms.size(); ++t) advance_terms<1>(&terms[t], &steps[t], omega0, count, phases);
}

// A pulse's tables pay where many subfaults share it; the others are summed
// by their closed forms at each time, and hold no table.
constexpr std::size_t subfaults_for_tables = 16;

using Samplers = std::unordered_map<const Source*, std::unique_ptr<ShiftedSampler>>;

Samplers shared_samplers(const RuptureModel& model, const PulsePlans& plans) {
    std::unordered_map<const Source*, std::size_t> uses;
    for (const Subfault& s : model.subfaults)
        if (s.slip_m > 0.0) ++uses[s.source.get()];
    Samplers samplers;
    for (const auto& [source, count] : uses) {
        if (count < subfaults_for_tables) continue;
        auto sampler = source->shifted_sampler(plans.dt(), plans.of(*source).end_time());
        if (sampler) samplers.emplace(source, std::move(sampler));
    }
    return samplers;
}

// An onset as whole steps of the grid and a lag: onset = steps dt + lag,
// 0 <= lag < dt, the lag with one rounding.
struct GridLag {
    std::int64_t steps;
    double lag;
};

GridLag grid_lag(double onset, double dt) {
    auto steps = static_cast<std::int64_t>(std::floor(onset / dt));
    double lag = std::fma(-static_cast<double>(steps), dt, onset);
    if (lag < 0.0) lag = std::fma(-static_cast<double>(--steps), dt, onset);
    if (lag >= dt) lag = std::fma(-static_cast<double>(++steps), dt, onset);
    return {steps, lag};
}

}  // namespace

void check_moment_rate_extent(const RuptureModel& model, const PulsePlans& plans) {
    const double dt = plans.dt();
    const Subfault* latest = nullptr;
    for (const Subfault& s : model.subfaults)
        if (s.slip_m > 0.0 && (!latest || window_of(s, plans).end > window_of(*latest, plans).end)) latest = &s;
    if (!latest) return;
    const double end = window_of(*latest, plans).end;
    // One sample past the end, and one for the rounding of the end.
    if (end / dt + 2.0 < static_cast<double>(max_moment_rate_samples)) {
        const std::string problem = record_memory_problem(end / dt + 2.0);
        if (!problem.empty()) throw ModelError{latest->line, "its pulse ends at " + figure_text(end) + " s: " + problem};
        return;
    }
    throw ModelError{latest->line, "its pulse ends at " + figure_text(end) + " s: the moment rate would need " +
                                       figure_text(end / dt) + " samples of dt = " + figure_text(dt) +
                                       " s, more than " + std::to_string(max_moment_rate_samples)};
}

MomentRate moment_rate(const RuptureModel& model, const PulsePlans& plans, int threads) {
    MomentRate result;
    const double dt = plans.dt();
    result.dt = dt;
    double end = 0.0;
    for (const Subfault& s : model.subfaults)
        if (s.slip_m > 0.0) end = std::max(end, window_of(s, plans).end);
    // One sample past the end: the record ends at rest.
    const std::size_t count = static_cast<std::size_t>(last_index_at_or_before(end, dt)) + 2;
    result.rate.assign(count, 0.0);
    result.moment.assign(count, 0.0);
    // The moments of pulses whose records have ended: added from the first
    // sample after each end on, in the model's order.
    std::vector<double> completed(count + 1, 0.0);
    for (const Subfault& s : model.subfaults) {
        if (!(s.slip_m > 0.0)) continue;
        const auto after = static_cast<std::size_t>(last_index_at_or_before(window_of(s, plans).end, dt) + 1);
        completed[std::min(after, count)] += s.moment_nm();
    }
    const Samplers samplers = shared_samplers(model, plans);
    run_tasks(threads, [&](int part) {
        const IndexRange range = part_of(count, part, threads);
        const auto begin = static_cast<std::int64_t>(range.begin), stop = static_cast<std::int64_t>(range.end);
        for (const Subfault& s : model.subfaults) {
            if (!(s.slip_m > 0.0)) continue;
            throw_if_cancelled();
            const Window w = window_of(s, plans);
            const std::int64_t first = std::max(begin, first_index_at_or_after(w.start, dt));
            const std::int64_t last = std::min(stop - 1, last_index_at_or_before(w.end, dt));
            if (first > last) continue;
            const double m0 = s.moment_nm();
            const auto sampler = samplers.find(s.source.get());
            const GridLag lag = grid_lag(s.onset_s, dt);
            if (sampler != samplers.end() && first >= lag.steps) {
                const auto at = static_cast<std::size_t>(first);
                sampler->second->add(lag.lag, first - lag.steps, static_cast<std::size_t>(last - first + 1), m0,
                                     &result.rate[at], &result.moment[at]);
                continue;
            }
            for (std::int64_t k = first; k <= last; ++k) {
                const double t = sample_time(k, dt) - s.onset_s;
                result.rate[static_cast<std::size_t>(k)] += m0 * s.source->velocity(t);
                result.moment[static_cast<std::size_t>(k)] += m0 * s.source->slip(t);
            }
        }
    });
    double ended = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
        ended += completed[k];
        result.moment[k] += ended;
    }
    return result;
}

namespace {

// Subfaults of one pulse share V(omega): sum M0 e^(-i omega t) within each,
// in the model's order, then over the pulses in order of first use.
struct Group {
    const Source* source;
    std::vector<std::pair<double, double>> terms;  // M0, onset
};

std::vector<Group> pulse_groups(const RuptureModel& model) {
    std::vector<Group> groups;
    std::unordered_map<const Source*, std::size_t> index;
    for (const Subfault& s : model.subfaults) {
        if (!(s.slip_m > 0.0)) continue;
        const auto [at, added] = index.emplace(s.source.get(), groups.size());
        if (added) groups.push_back({s.source.get(), {}});
        groups[at->second].terms.emplace_back(s.moment_nm(), s.onset_s);
    }
    return groups;
}

}  // namespace

std::vector<double> closed_amplitudes(const RuptureModel& model, const std::vector<double>& frequencies, int threads) {
    const std::vector<Group> groups = pulse_groups(model);
    // A pulse shared by many subfaults: its onsets gathered on a grid, a
    // phase a point of it rather than one a subfault.
    double max_omega = 0.0;
    for (const double f : frequencies) max_omega = std::max(max_omega, 2.0 * std::numbers::pi * f);
    std::vector<std::optional<GriddedOnsets>> gridded(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        if (groups[g].terms.size() >= subfaults_for_tables) {
            gridded[g].emplace(groups[g].terms, max_omega);
            if (!gridded[g]->pays()) gridded[g].reset();
        }
    std::vector<double> out(frequencies.size());
    run_tasks(threads, [&](int part) {
        const IndexRange range = part_of(frequencies.size(), part, threads);
        for (std::size_t j = range.begin; j < range.end; ++j) {
            throw_if_cancelled();
            const double omega = 2.0 * std::numbers::pi * frequencies[j];
            Complex total = 0.0;
            for (std::size_t g = 0; g < groups.size(); ++g) {
                Complex sum = 0.0;
                if (gridded[g] && gridded[g]->covers(omega)) {
                    sum = gridded[g]->at(omega);
                } else {
                    for (const auto& [m0, onset] : groups[g].terms) sum += m0 * std::polar(1.0, -omega * onset);
                }
                total += groups[g].source->spectrum(omega) * sum;
            }
            out[j] = std::abs(total);
        }
    });
    return out;
}

MomentSpectrum moment_spectrum(const RuptureModel& model, const MomentRate& rate, const SeriesFigures& series, int threads) {
    const double corner = moment_rate_corner(rate, series, [&](const std::vector<double>& f) { return closed_amplitudes(model, f, threads); });
    // The program's own transform of the samples, then the closed form.
    MomentSpectrum result = sampled_moment_spectrum(rate, transform_length(rate.rate.size(), rate.dt, corner));
    result.corner_hz = corner;
    const std::size_t bins = result.sampled.size();
    const std::vector<Group> groups = pulse_groups(model);
    // A pulse shared by many subfaults: its onsets' phases at every bin by
    // transforms, added first, in the pulses' order.
    std::vector<Complex> total(bins, Complex{});
    std::vector<const Group*> stepped;
    const std::size_t nfast = 2 * (bins - 1);
    for (const Group& g : groups) {
        if (!onset_phases_by_transform(g.terms.size(), nfast)) {
            stepped.push_back(&g);
            continue;
        }
        const std::vector<Complex> sums = onset_phase_sums(g.terms, nfast, rate.dt, threads);
        for (std::size_t j = 0; j < bins; ++j)
            total[j] += g.source->spectrum(2.0 * std::numbers::pi * (static_cast<double>(j) * result.df)) * sums[j];
    }
    // The other pulses' bins in blocks: e^(-i omega t) is exact at a block's
    // first bin and stepped by e^(-i d_omega t) across it, so that the sines
    // and cosines cost one pair a block rather than one a bin; the steps'
    // rounding stays below 1e-14 of each term.
    std::vector<Complex> steps;
    for (const Group* g : stepped)
        for (const auto& [m0, onset] : g->terms) steps.push_back(std::polar(1.0, -2.0 * std::numbers::pi * result.df * onset));
    result.closed.assign(bins, 0.0);
    const std::size_t blocks = (bins + bins_per_block - 1) / bins_per_block;
    Progress progress("the moment-rate spectrum's closed form");
    run_tasks(threads, [&](int part) {
        Phases phases;
        for (std::size_t block = static_cast<std::size_t>(part); block < blocks; block += static_cast<std::size_t>(threads)) {
            throw_if_cancelled();
            const std::size_t first = block * bins_per_block;
            const std::size_t count = std::min(bins_per_block, bins - first);
            const double omega0 = 2.0 * std::numbers::pi * (static_cast<double>(first) * result.df);
            std::size_t term = 0;
            for (const Group* g : stepped) {
                add_phases(g->terms, &steps[term], omega0, count, phases);
                term += g->terms.size();
                for (std::size_t j = 0; j < count; ++j) {
                    const double omega = 2.0 * std::numbers::pi * (static_cast<double>(first + j) * result.df);
                    total[first + j] += g->source->spectrum(omega) * Complex(phases.sum[j][0], phases.sum[j][1]);
                }
            }
            for (std::size_t j = 0; j < count; ++j) result.closed[first + j] = std::abs(total[first + j]);
            if (part == 0) progress.update(static_cast<double>(block), static_cast<double>(blocks));
        }
    });
    return result;
}

double total_moment(const RuptureModel& model) {
    double total = 0.0;
    for (const Subfault& s : model.subfaults) total += s.moment_nm();
    return total;
}

MomentFigures moment_figures(const RuptureModel& model, const PulsePlans& plans, const MomentRate& rate) {
    MomentFigures f;
    f.total_nm = total_moment(model);
    bool any = false;
    for (const Subfault& s : model.subfaults) {
        if (!(s.slip_m > 0.0)) continue;
        const Window w = window_of(s, plans);
        f.first_onset_s = any ? std::min(f.first_onset_s, w.start) : w.start;
        f.end_s = any ? std::max(f.end_s, w.end) : w.end;
        any = true;
    }
    f.mw = moment_magnitude(f.total_nm);
    const SeriesFigures series = series_figures(rate);
    f.centroid_time_s = series.centroid_time_s;
    f.peak_rate = series.peak_rate;
    f.peak_time_s = series.peak_time_s;
    f.series = series;
    return f;
}

double agreement_band(const MomentSpectrum& spectrum, double tolerance, double floor) {
    const double peak = *std::max_element(spectrum.closed.begin(), spectrum.closed.end());
    double band = no_band;
    for (std::size_t j = 0; j < spectrum.closed.size(); ++j) {
        const double c = spectrum.closed[j];
        if (c < floor * peak) continue;
        if (std::fabs(spectrum.sampled[j] - c) > tolerance * c) break;
        band = static_cast<double>(j) * spectrum.df;
    }
    return band;
}

}  // namespace exp_slipv

#include "cmtsolution/gaussian_rate.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "parallel/parallel.hpp"

namespace exp_slipv {

namespace {

using Complex = std::complex<double>;

// Each Gaussian is summed over +-10 deviations, beyond which it has fallen
// below 2e-22 of its peak.
constexpr double reach_in_deviations = 10.0;
// Beyond this exponent e^(-x) is below every double.
constexpr double exponent_limit = 745.0;
// Sources summed together, in a fixed order, whatever the thread count.
constexpr std::size_t sources_per_chunk = 1024;
constexpr std::size_t bins_per_pass = 64;

}  // namespace

std::vector<GaussianSource> gaussian_sources(const RuptureModel& model, const std::vector<PointSource>& sources, double dt) {
    std::vector<GaussianSource> list;
    list.reserve(sources.size());
    const double least = least_half_duration_steps * dt;
    for (const PointSource& s : sources) {
        const double half = half_duration_per_deviation * s.spread.deviation;
        list.push_back({s.moment_nm, s.onset_s(model) + s.spread.centroid, half,
                        std::fmax(half, least) / half_duration_per_deviation});
    }
    return list;
}

std::vector<double> gaussian_rate(const std::vector<GaussianSource>& gaussians, const MomentRate& grid, int threads) {
    std::vector<double> rate(grid.rate.size(), 0.0);
    const double norm = 1.0 / std::sqrt(2.0 * std::numbers::pi);
    run_tasks(threads, [&](int part) {
        const IndexRange r = part_of(rate.size(), part, threads);
        if (r.begin == r.end) return;
        const double first = moment_sample_time(grid, r.begin), last = moment_sample_time(grid, r.end - 1);
        for (const GaussianSource& g : gaussians) {
            const double reach = reach_in_deviations * g.deviation_s;
            if (g.time_shift_s + reach < first || g.time_shift_s - reach > last) continue;
            const double amplitude = g.moment_nm * norm / g.deviation_s;
            // The samples within its reach, found by index and widened by
            // one each side; the test on z below decides, as for every sample.
            const double low = std::floor((g.time_shift_s - reach) / grid.dt) - static_cast<double>(grid.first_index) - 1.0;
            const double high = std::ceil((g.time_shift_s + reach) / grid.dt) - static_cast<double>(grid.first_index) + 1.0;
            const std::size_t begin = low <= static_cast<double>(r.begin) ? r.begin : static_cast<std::size_t>(low);
            const std::size_t end = high >= static_cast<double>(r.end) ? r.end : static_cast<std::size_t>(std::max(high, 0.0));
            for (std::size_t k = begin; k < end; ++k) {
                const double z = (moment_sample_time(grid, k) - g.time_shift_s) / g.deviation_s;
                if (std::fabs(z) <= reach_in_deviations) rate[k] += amplitude * std::exp(-0.5 * z * z);
            }
        }
    });
    return rate;
}

namespace {

// |sum over terms| at each frequency, the terms of `count` items added by
// add(i, sums) to sums[j]: chunks of items on the threads, the chunks
// then summed in their order, so that the sums are the same for any
// thread count.
template <class AddItem>
std::vector<double> summed_amplitudes(std::size_t count, std::size_t frequencies, int threads, const AddItem& add) {
    const std::size_t chunks = (count + sources_per_chunk - 1) / sources_per_chunk;
    std::vector<std::vector<Complex>> partial(chunks, std::vector<Complex>(frequencies));
    run_tasks(threads, [&](int part) {
        const IndexRange r = part_of(chunks, part, threads);
        for (std::size_t c = r.begin; c < r.end; ++c)
            for (std::size_t i = c * sources_per_chunk; i < std::min(count, (c + 1) * sources_per_chunk); ++i) add(i, partial[c]);
    });
    std::vector<double> amplitudes(frequencies);
    for (std::size_t j = 0; j < frequencies; ++j) {
        Complex sum{};
        for (std::size_t c = 0; c < chunks; ++c) sum += partial[c][j];
        amplitudes[j] = std::abs(sum);
    }
    return amplitudes;
}

}  // namespace

std::vector<double> gaussian_amplitudes(const std::vector<GaussianSource>& gaussians, const std::vector<double>& frequencies,
                                        int threads) {
    return summed_amplitudes(gaussians.size(), frequencies.size(), threads, [&](std::size_t i, std::vector<Complex>& sums) {
        const GaussianSource& g = gaussians[i];
        for (std::size_t j = 0; j < frequencies.size(); ++j) {
            const double omega = 2.0 * std::numbers::pi * frequencies[j];
            const double x = omega * g.deviation_s;
            // The frequencies rise (both callers give them so): every later
            // term is below every double too.
            if (0.5 * x * x > exponent_limit) break;
            sums[j] += g.moment_nm * std::polar(std::exp(-0.5 * x * x), -omega * g.time_shift_s);
        }
    });
}

std::vector<double> sources_amplitudes(const RuptureModel& model, const std::vector<PointSource>& sources,
                                       const std::vector<double>& frequencies, int threads) {
    return summed_amplitudes(sources.size(), frequencies.size(), threads, [&](std::size_t i, std::vector<Complex>& sums) {
        const PointSource& s = sources[i];
        for (std::size_t j = 0; j < frequencies.size(); ++j) {
            const double omega = 2.0 * std::numbers::pi * frequencies[j];
            Complex pulse{};
            for (const PulseTerm& t : s.terms) pulse += t.weight * t.pulse->spectrum(omega);
            sums[j] += s.moment_nm * std::polar(1.0, -omega * s.onset_s(model)) * pulse;
        }
    });
}

std::vector<double> gaussian_bands(const std::vector<GaussianSource>& gaussians, const ExactBins& exact, double peak,
                                   std::size_t bins, double df, const std::vector<double>& tolerances, int threads) {
    std::vector<double> bands(tolerances.size(), no_band);
    std::size_t open = 0;  // the first tolerance whose band may still grow
    for (std::size_t first = 0; first < bins && open < tolerances.size(); first += bins_per_pass) {
        const std::size_t count = std::min(bins_per_pass, bins - first);
        std::vector<double> frequencies;
        for (std::size_t j = first; j < first + count; ++j) frequencies.push_back(df * static_cast<double>(j));
        const std::vector<double> g = gaussian_amplitudes(gaussians, frequencies, threads);
        const std::vector<double> e = exact(first, count);
        for (std::size_t j = 0; j < count && open < tolerances.size(); ++j) {
            if (e[j] < band_floor * peak) continue;
            const double deviation = std::fabs(g[j] - e[j]);
            while (open < tolerances.size() && deviation > tolerances[open] * e[j]) ++open;
            for (std::size_t t = open; t < tolerances.size(); ++t) bands[t] = frequencies[j];
        }
    }
    return bands;
}

}  // namespace exp_slipv

#include "cmtsolution/gaussian_rate.hpp"

#include <algorithm>
#include <array>
#include <limits>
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
constexpr std::size_t anchor_every = 32;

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
            // The samples within its reach over the whole record, found by
            // index and widened by one each side, then narrowed by the test on
            // z; z rises with the sample, so they are one run.
            const auto within = [&](std::size_t k) {
                return std::fabs((moment_sample_time(grid, k) - g.time_shift_s) / g.deviation_s) <= reach_in_deviations;
            };
            const double low = std::floor((g.time_shift_s - reach) / grid.dt) - static_cast<double>(grid.first_index) - 1.0;
            const double high = std::ceil((g.time_shift_s + reach) / grid.dt) - static_cast<double>(grid.first_index) + 1.0;
            std::size_t begin = low <= 0.0 ? 0 : static_cast<std::size_t>(std::min(low, static_cast<double>(rate.size())));
            std::size_t end = high >= static_cast<double>(rate.size()) ? rate.size() : static_cast<std::size_t>(std::max(high, 0.0));
            while (begin < end && !within(begin)) ++begin;
            while (end > begin && !within(end - 1)) --end;
            const std::size_t from = std::max(begin, r.begin), to = std::min(end, r.end);
            if (from >= to) continue;
            // e^(-z^2/2) stepped from sample to sample: multiplied by
            // e^(-z h - h^2/2), h = dt / sigma, and that factor by e^(-h^2);
            // set afresh every `anchor_every` samples from the run's first, so
            // that the steps' rounding stays near 1e-14 of each value and the
            // values are the same however the samples are shared out.
            const double h = grid.dt / g.deviation_s, fall = std::exp(-h * h);
            for (std::size_t anchor = begin + (from - begin) / anchor_every * anchor_every; anchor < to; anchor += anchor_every) {
                const double z = (moment_sample_time(grid, anchor) - g.time_shift_s) / g.deviation_s;
                double value = amplitude * std::exp(-0.5 * z * z), step = std::exp(-z * h - 0.5 * h * h);
                for (std::size_t k = anchor; k < std::min(to, anchor + anchor_every); ++k) {
                    if (k >= from) rate[k] += value;
                    value *= step;
                    step *= fall;
                }
            }
        }
    });
    return rate;
}

namespace {

// |sum over terms| at each frequency, the terms of `count` items added by
// add(first, end, sums) to sums[j], item by item: chunks of items on the
// threads, the chunks then summed in their order, so that the sums are the
// same for any thread count.
template <class AddItem>
std::vector<double> summed_amplitudes(std::size_t count, std::size_t frequencies, int threads, const AddItem& add) {
    const std::size_t chunks = (count + sources_per_chunk - 1) / sources_per_chunk;
    std::vector<std::vector<Complex>> partial(chunks, std::vector<Complex>(frequencies));
    run_tasks(threads, [&](int part) {
        const IndexRange r = part_of(chunks, part, threads);
        for (std::size_t c = r.begin; c < r.end; ++c)
            add(c * sources_per_chunk, std::min(count, (c + 1) * sources_per_chunk), partial[c]);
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

std::vector<double> gaussian_bin_amplitudes(const std::vector<GaussianSource>& gaussians, std::size_t first, std::size_t count,
                                            double df, int threads) {
    const double omega0 = 2.0 * std::numbers::pi * (static_cast<double>(first) * df);
    const double d_omega = 2.0 * std::numbers::pi * df;
    const auto add = [&](std::size_t begin, std::size_t end, std::vector<Complex>& sums) {
        // A few sources advance together, so that their products do not
        // wait on one another; each bin still adds them in their order.  A
        // source past the end or below every double at the first bin (the
        // amplitudes only fall from there) is a term of zeros, which leaves
        // every sum as it was.
        constexpr std::size_t together = 4;
        for (std::size_t i = begin; i < end; i += together) {
            double zr[together] = {}, zi[together] = {}, sr[together] = {}, si[together] = {}, fall[together] = {};
            for (std::size_t b = 0; b < together && i + b < end; ++b) {
                const GaussianSource& g = gaussians[i + b];
                const double x0 = omega0 * g.deviation_s;
                if (0.5 * x0 * x0 > exponent_limit) continue;
                // From bin to bin the term is multiplied by
                // e^(-d_omega sigma^2 (omega + d_omega/2)) e^(-i d_omega t), and
                // that factor by e^(-(d_omega sigma)^2): one exp and one sine
                // and cosine a source rather than one a bin; over a pass the
                // steps' rounding stays near 1e-14 of each term.
                const double sigma2 = g.deviation_s * g.deviation_s;
                const Complex z = g.moment_nm * std::polar(std::exp(-0.5 * x0 * x0), -omega0 * g.time_shift_s);
                const Complex step = std::polar(std::exp(-d_omega * sigma2 * (omega0 + 0.5 * d_omega)), -d_omega * g.time_shift_s);
                zr[b] = z.real(), zi[b] = z.imag(), sr[b] = step.real(), si[b] = step.imag();
                fall[b] = std::exp(-d_omega * d_omega * sigma2);
            }
            // The products written out: std::complex's also mends infinities
            // and NaNs, which none of these values is, at a branch a product.
            for (std::size_t j = 0; j < count; ++j) {
                Complex sum = sums[j];
                for (std::size_t b = 0; b < together; ++b) sum += Complex(zr[b], zi[b]);
                sums[j] = sum;
                for (std::size_t b = 0; b < together; ++b) {
                    const double r = zr[b] * sr[b] - zi[b] * si[b];
                    zi[b] = zr[b] * si[b] + zi[b] * sr[b];
                    zr[b] = r;
                    sr[b] *= fall[b];
                    si[b] *= fall[b];
                }
            }
        }
    };
    return summed_amplitudes(gaussians.size(), count, threads, add);
}

std::vector<double> gaussian_amplitudes_at_bins(const std::vector<GaussianSource>& gaussians, const std::vector<std::size_t>& bins,
                                                double df, int threads) {
    const auto add = [&](std::size_t begin, std::size_t end, std::vector<Complex>& sums) {
        // e^(-(omega sigma)^2/2) at each bin, kept while the sources' sigma
        // stays the same: sources of one pulse share it.
        std::vector<double> amplitudes;
        double amplitudes_sigma = -1.0;
        for (std::size_t i = begin; i < end; ++i) {
            const GaussianSource& g = gaussians[i];
            if (g.deviation_s != amplitudes_sigma) {
                amplitudes.clear();
                for (const std::size_t bin : bins) {
                    const double x = 2.0 * std::numbers::pi * (df * static_cast<double>(bin)) * g.deviation_s;
                    // The bins rise: every later amplitude is below every
                    // double too.
                    if (0.5 * x * x > exponent_limit) break;
                    amplitudes.push_back(std::exp(-0.5 * x * x));
                }
                amplitudes_sigma = g.deviation_s;
            }
            // e^(-i omega t) taken from bin to bin by the power of
            // e^(-i 2 pi df t) that spans them, formed from its squares: a
            // few products in place of a sine and cosine at each bin.
            std::array<Complex, std::numeric_limits<std::size_t>::digits> squares;
            squares[0] = std::polar(1.0, -2.0 * std::numbers::pi * df * g.time_shift_s);
            std::size_t known = 1;
            Complex phase = 1.0;
            for (std::size_t j = 0; j < amplitudes.size(); ++j) {
                if (j == 0) {
                    phase = std::polar(1.0, -2.0 * std::numbers::pi * (df * static_cast<double>(bins[j])) * g.time_shift_s);
                } else {
                    for (std::size_t span = bins[j] - bins[j - 1], b = 0; span > 0; span >>= 1, ++b) {
                        if (b == known) squares[known] = squares[known - 1] * squares[known - 1], ++known;
                        if (span & 1) phase *= squares[b];
                    }
                }
                sums[j] += g.moment_nm * amplitudes[j] * phase;
            }
        }
    };
    return summed_amplitudes(gaussians.size(), bins.size(), threads, add);
}

std::vector<double> sources_amplitudes(const RuptureModel& model, const std::vector<PointSource>& sources,
                                       const std::vector<double>& frequencies, int threads) {
    const auto add = [&](std::size_t begin, std::size_t end, std::vector<Complex>& sums) {
        for (std::size_t i = begin; i < end; ++i) {
            const PointSource& s = sources[i];
            for (std::size_t j = 0; j < frequencies.size(); ++j) {
                const double omega = 2.0 * std::numbers::pi * frequencies[j];
                Complex pulse{};
                for (const PulseTerm& t : s.terms) pulse += t.weight * t.pulse->spectrum(omega);
                sums[j] += s.moment_nm * std::polar(1.0, -omega * s.onset_s(model)) * pulse;
            }
        }
    };
    return summed_amplitudes(sources.size(), frequencies.size(), threads, add);
}

std::vector<double> gaussian_bands(const std::vector<GaussianSource>& gaussians, const ExactBins& exact, double peak,
                                   std::size_t bins, double df, const std::vector<double>& tolerances, int threads) {
    std::vector<double> bands(tolerances.size(), no_band);
    std::size_t open = 0;  // the first tolerance whose band may still grow
    for (std::size_t first = 0; first < bins && open < tolerances.size(); first += bins_per_pass) {
        const std::size_t count = std::min(bins_per_pass, bins - first);
        const std::vector<double> g = gaussian_bin_amplitudes(gaussians, first, count, df, threads);
        const std::vector<double> e = exact(first, count);
        for (std::size_t j = 0; j < count && open < tolerances.size(); ++j) {
            if (e[j] < band_floor * peak) continue;
            const double deviation = std::fabs(g[j] - e[j]);
            while (open < tolerances.size() && deviation > tolerances[open] * e[j]) ++open;
            for (std::size_t t = open; t < tolerances.size(); ++t) bands[t] = df * static_cast<double>(first + j);
        }
    }
    return bands;
}

}  // namespace exp_slipv

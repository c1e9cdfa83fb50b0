// The moment rate a solver forms from a list of CMTSOLUTION sources with
// its built-in function: each source a Gaussian of its moment centred on
// its time shift, standard deviation half duration / 2.3023 (a half
// duration under 5 DT raised to 5 DT first, as the solver does), beside
// the model's own; and the band in which its spectrum keeps to the
// model's exact one.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "cmtsolution/point_sources.hpp"
#include "moment/moment_series.hpp"

namespace exp_slipv {

// The half duration of a Gaussian of the pulse's standard deviation.
inline constexpr double half_duration_per_deviation = 2.3023;
// The least half duration the solver takes, in time steps.
inline constexpr double least_half_duration_steps = 5.0;

struct GaussianSource {
    double moment_nm = 0.0;
    double time_shift_s = 0.0;     // the centroid
    double half_duration_s = 0.0;  // as written, 2.3023 sigma
    double deviation_s = 0.0;      // as the solver takes it, after widening
};

// The Gaussians of the sources for a solver of step dt.
std::vector<GaussianSource> gaussian_sources(const RuptureModel& model, const std::vector<PointSource>& sources, double dt);

// Their moment rate at the samples of `grid` (its dt and first index), N m/s.
std::vector<double> gaussian_rate(const std::vector<GaussianSource>& gaussians, const MomentRate& grid, int threads);

// |sum M0 e^(-i omega t_s) e^(-(omega sigma)^2/2)| at the bins k df,
// first <= k < first + count, stepped from bin to bin (within 1e-13 of the
// sum of |terms| at each).
std::vector<double> gaussian_bin_amplitudes(const std::vector<GaussianSource>& gaussians, std::size_t first, std::size_t count,
                                            double df, int threads);

// The same at the bins listed, k df for each k (ascending), within 1e-11
// of the sum of |terms| at each.
std::vector<double> gaussian_amplitudes_at_bins(const std::vector<GaussianSource>& gaussians, const std::vector<std::size_t>& bins,
                                                double df, int threads);

// |sum M0 e^(-i omega onset) sum w V(omega)| of the sources' own pulses at
// each frequency: the model's exact spectrum where no subfault is split,
// and where one is, the same sum of scalar moments the Gaussians make.
std::vector<double> sources_amplitudes(const RuptureModel& model, const std::vector<PointSource>& sources,
                                       const std::vector<double>& frequencies, int threads);

// The exact amplitudes at the bins [first, first + count).
using ExactBins = std::function<std::vector<double>(std::size_t first, std::size_t count)>;

// The highest frequency of the bins k df, k < bins, up to which |G| keeps
// within the tolerance of the exact spectrum, for each tolerance
// (ascending); bins where it is below band_floor of `peak` are passed
// over; no_band where not even the first bin keeps.  The bins are worked
// out a pass at a time, until the widest band has ended.
std::vector<double> gaussian_bands(const std::vector<GaussianSource>& gaussians, const ExactBins& exact, double peak,
                                   std::size_t bins, double df, const std::vector<double>& tolerances, int threads);

}  // namespace exp_slipv

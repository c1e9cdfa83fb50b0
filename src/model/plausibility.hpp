// Values a real fault seldom has, each the likely trace of a unit taken
// for another: noticed once each, with the first line and the count, and
// the run goes on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/subfault.hpp"

namespace exp_slipv {

inline constexpr double plausible_slip_m = 100.0;
inline constexpr double plausible_rigidity_pa[2] = {1e9, 1e11};
inline constexpr double plausible_vs_m_s[2] = {100.0, 10000.0};
inline constexpr double plausible_density_kg_m3[2] = {1000.0, 4000.0};
inline constexpr double plausible_moment_over_stated[2] = {0.5, 2.0};
// The command line's pulse this many times shorter (its 95 % rise) than
// the rupture's crossing of a subfault (its width at rupture_speed_of_vs
// Vs) makes a patchwork of separate bursts rather than a rupture.
inline constexpr double short_pulse_factor = 2.0;
inline constexpr double rupture_speed_of_vs = 0.8;
// Headers' Mo and rows' moment near these ratios are a unit apart (slip cm
// and m, area cm^2 and m^2): within a factor of units_slack of one.
inline constexpr double unit_ratios[] = {1e-4, 1e-2, 1e2, 1e4};
inline constexpr double units_slack = 2.0;
// The longest ruptures recorded last some 500 s.
inline constexpr double plausible_onset_s = 1000.0;

struct Implausible {
    std::int64_t line = 0;   // of the first; 0: the model as a whole
    std::uint64_t count = 0; // subfaults
    std::string what;        // "slip of 150 m, above 100 m"
    std::string cause;       // "slip in cm where m is expected"
};

std::vector<Implausible> implausible_values(const RuptureModel& model);

// "FILE:LINE: what, in N subfaults: likely cause?"
std::string implausible_text(const std::string& file, const Implausible& item);

}  // namespace exp_slipv

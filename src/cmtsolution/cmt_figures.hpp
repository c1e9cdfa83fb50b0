// What a run that writes CMTSOLUTION lists says of them: on the console
// and in the report's "cmtsolution" section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace exp_slipv {

struct CmtFigures {
    std::size_t sources = 0;
    std::size_t split_subfaults = 0;  // subfaults written as two sources
    double scalar_moment_sum_nm = 0.0;  // of the sources, N m: the rupture's M0 unless a subfault is split
    std::string origin;               // "2015-09-16T22:54:32.00"
    std::string origin_source;        // where it comes from, in words
    double solver_dt = 0.0;
    // Half durations under 5 DT, which the solver raises to 5 DT: how many,
    // the model's line of the first, and the least.
    std::size_t widened = 0;
    std::int64_t widened_first_line = 0;
    double least_half_duration_s = 0.0;
    // The Gaussians' moment-rate spectrum within 1 % and 10 % of the
    // model's exact one up to these frequencies (-1: not even at 0 Hz).
    double band_1_percent_hz = -1.0, band_10_percent_hz = -1.0;
    // The function files, where written.
    bool functions = false;
    std::string function_path;        // as the blocks name it
    std::size_t function_files = 0, reused = 0;
    double largest_rounding_s = 0.0;  // of a reused source's onset
    std::int64_t values = 0;          // in every file
    std::int64_t values_needed = 0;   // to reach 1 in every file
    std::int64_t steps = 0;           // --steps, the solver's NSTEP; 0 where not given
    bool first_moved = false;         // the earliest source put first, for reuse
};

}  // namespace exp_slipv

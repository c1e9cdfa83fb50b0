// How long a moment-rate record may be: bounds checked before any file is
// written, by every mode that ends in a moment rate.
#pragma once

#include <cstdint>
#include <string>

namespace exp_slipv {

// The longest moment-rate record a run writes: a source longer than this
// on its grid is refused before any file is written.
inline constexpr std::int64_t max_moment_rate_samples = std::int64_t{1} << 24;
// What a run holds for each sample of the record: the rate, the moment and
// the ends of pulses, the transform's complex array of up to twice the
// samples, and its bins.
inline constexpr double record_bytes_per_sample = 80.0;

// Empty where a record of this many samples fits the machine's memory;
// else why not, for a refusal.
std::string record_memory_problem(double samples);

}  // namespace exp_slipv

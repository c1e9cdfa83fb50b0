/*
 * Compares a record's estimated size with physical memory. It returns an empty string when the
 * record fits, or a sentence for a refusal.
 */
#include "moment/record_limits.hpp"

#include <unistd.h>

#include "wording/figure_text.hpp"

namespace exp_slipv {

std::string record_memory_problem(double samples) {
    // This is queried once per process. If sysconf fails, memory is not positive and nothing is
    // refused.
    static const double memory = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
    const double needed = samples * record_bytes_per_sample;
    if (!(memory > 0.0) || needed <= memory) return {};
    constexpr double gb = 1e9;
    return "the moment rate would need " + figure_text(samples) + " samples, about " + figure_text(needed / gb) +
           " GB, more than the machine's " + figure_text(memory / gb) + " GB of memory";
}

}  // namespace exp_slipv

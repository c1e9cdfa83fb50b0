// What both of SW4's readers do with a point's samples: each is rescaled to
// unit area, so samples that are all zero give NaN.
#pragma once

#include "inspect/solver_reader.hpp"

namespace exp_slipv {

inline void judge_samples_rescaled(const SrfFacts& f, Verdict& v) {
    if (f.findings.has(Finding::zero_samples_with_slip))
        v.but("all-zero samples rescaled to unit area give NaN " + where(f, Finding::zero_samples_with_slip));
    if (f.findings.has(Finding::zero_samples_without_slip))
        v.but("all-zero samples rescaled to unit area give NaN, even without slip " +
              where(f, Finding::zero_samples_without_slip));
}

}  // namespace exp_slipv

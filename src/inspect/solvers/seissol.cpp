// SeisSol's converter rconv (SRF to NRF): a file with a PLANE block gives
// no source at all; a point's first line has exactly 8 fields (1.0) or 10
// (2.0); comments and every POINTS block are read; the slip is the
// samples' integral, SLIP1 unread; mu = VS^2 DEN as the file gives them;
// the version on the first line.
#include "inspect/solver_reader.hpp"

#include <cmath>
#include <limits>

namespace exp_slipv {
namespace {

Verdict judge(const SrfFacts& f) {
    Verdict v;
    judge_version_line(f, v);
    judge_shared_rules(f, v);
    if (f.blocks == 0) v.cannot("no POINTS line: it reads no source");
    if (f.plane) v.cannot("a PLANE block (line " + std::to_string(f.plane_line) + ") makes it read no source at all");
    if (f.findings.has(Finding::fields_not_version))
        v.cannot("it needs exactly 8 fields on a point's first line for 1.0 and 10 for 2.0 " +
                 where(f, Finding::fields_not_version));
    if (f.findings.has(Finding::normalised_samples))
        v.but("it takes the slip from the samples: normalised samples give 1 cm " +
              where(f, Finding::normalised_samples));
    if (f.findings.has(Finding::samples_not_slip))
        v.but("it takes the slip from the samples, whose integral is not SLIP " + where(f, Finding::samples_not_slip));
    if (f.findings.has(Finding::zero_samples_with_slip))
        v.but("it takes the slip from the samples: points whose samples are all 0 lose their slip " +
              where(f, Finding::zero_samples_with_slip));
    if (f.findings.has(Finding::slip_without_samples))
        v.but("it takes the slip from the samples: points with SLIP and NT = 0 lose their slip " +
              where(f, Finding::slip_without_samples));
    if (f.findings.has(Finding::usgs_medium))
        v.but("it takes mu = VS^2 DEN from each point: VS = DEN = -1 give a negative mu of 0.1 Pa " +
              where(f, Finding::usgs_medium));
    if (f.findings.has(Finding::rigidity_assumed))
        v.but("it takes mu = VS^2 DEN from each point: where they are not positive, no moment or a negative one " +
              where(f, Finding::rigidity_assumed));
    if (f.eight_fields > 0)
        v.moment = ReaderMoment{std::numeric_limits<double>::quiet_NaN(),
                                "it rests on the mu its material gives the " + count_of(f.eight_fields, "points") +
                                    " without VS and DEN",
                                true};
    else if (!std::isfinite(f.reader_moments.samples_vs_den_nm))
        v.moment = ReaderMoment{std::numeric_limits<double>::quiet_NaN(), "VS^2 DEN AREA times the slip is beyond a double", false};
    else
        v.moment = ReaderMoment{f.reader_moments.samples_vs_den_nm, "mu = VS^2 DEN, the slip from the samples", false};
    return v;
}

constexpr SolverReader reader{.name = "SeisSol", .input = "rconv", .rank = 2, .judge = judge};
const bool registered = register_solver_reader(reader);

}  // namespace
}  // namespace exp_slipv

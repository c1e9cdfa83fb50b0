// SeisSol's point sources from its own file (Type = 42): each point's
// centre, mu, area, onset, timestep and slip rates as the file holds them,
// in SI units; the slip is the samples' integral; no converter between.
#include "inspect/solver_reader.hpp"

#include <cmath>
#include <limits>

namespace exp_slipv {
namespace {

Verdict judge(const SrfFacts& f) {
    Verdict v;
    if (f.points == 0) v.cannot("no point: it reads no point source");
    if (f.findings.has(Finding::rigidity_assumed))
        v.but("it takes each point's mu as written: where it is not positive, no moment or a negative one " +
              where(f, Finding::rigidity_assumed));
    if (!std::isfinite(f.reader_moments.samples_vs_den_nm))
        v.moment = ReaderMoment{std::numeric_limits<double>::quiet_NaN(), "mu area times the slip is beyond a double", false};
    else
        v.moment = ReaderMoment{f.reader_moments.samples_vs_den_nm, "the file's mu and area, the slip from the samples", false};
    return v;
}

constexpr SolverReader reader{
    .name = "SeisSol", .input = "Type = 42", .rank = 5, .judge = judge, .container = SrfContainer::nrf};
const bool registered = register_solver_reader(reader);

}  // namespace
}  // namespace exp_slipv

// SW4's rupturehdf5 command: the content of its SRF from HDF5, PLANE
// required as with its text, every point in one POINTS dataset, u1 alone
// (SR1); all-zero samples rescaled to unit area give NaN.  Being binary,
// the text's traps (comment lines, blanks, long lines, octal) cannot occur.
#include "inspect/solvers/sw4_rules.hpp"

namespace exp_slipv {
namespace {

Verdict judge(const SrfFacts& f) {
    Verdict v;
    judge_shared_rules(f, v);
    if (f.points == 0) v.cannot("no point: it reads no point source");
    if (!f.plane) v.cannot("it needs the PLANE attribute; the file has none");
    judge_samples_rescaled(f, v);
    v.moment = ReaderMoment{f.reader_moments.first_block_nm,
                            "at the file's VS^2 DEN; it takes its grid's mu at each point, so its M0 depends on the grid", true};
    return v;
}

constexpr SolverReader reader{
    .name = "SW4", .input = "rupturehdf5 file=", .rank = 4, .judge = judge, .container = SrfContainer::srf_hdf5};
const bool registered = register_solver_reader(reader);

}  // namespace
}  // namespace exp_slipv

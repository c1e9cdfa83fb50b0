// SPECFEM3D Cartesian with external functions (USE_EXTERNAL_SOURCE_FILE =
// .true.): blocks of 14 lines, the 14th a file of the normalised moment
// function, value i at step i, or "reuse" for source 1's moved by its
// time shift; the time shift and half duration are otherwise ignored.
#include "inspect/cmt/cmt_reader.hpp"

namespace exp_slipv {
namespace {

Verdict judge(const CmtFacts& f) {
    Verdict v;
    const CmtList& l = f.list;
    judge_blocks(f, cmt_block_lines_with_function, v);
    if (l.findings.has(CmtFinding::reuse_in_first_block))
        v.cannot("the first block says 'reuse': there is no function to reuse");
    if (l.findings.has(CmtFinding::function_missing))
        v.cannot("it stops where a function file is missing " + where(l, CmtFinding::function_missing));
    if (l.findings.has(CmtFinding::function_unreadable))
        v.cannot("it stops at a line that is not a number " + where(l, CmtFinding::function_unreadable));
    if (l.findings.has(CmtFinding::function_short))
        v.cannot("it stops where a file holds fewer than NSTEP values, and these hold fewer than the longest " +
                 where(l, CmtFinding::function_short));
    if (l.findings.has(CmtFinding::function_not_zero_at_start))
        v.but("a source starts with a jump " + where(l, CmtFinding::function_not_zero_at_start));
    if (l.findings.has(CmtFinding::function_not_final_at_end))
        v.but("a source releases another share of its moment than its tensor says " +
              where(l, CmtFinding::function_not_final_at_end));
    if (f.functions.reused > 0)
        v.but("'reuse' is read by versions that know it, and moves source 1's function by whole steps (" +
              std::to_string(f.functions.reused) + " sources)");
    v.moment = ReaderMoment{f.functions.released_nm, "the tensors times each function's last value", false};
    return v;
}

constexpr CmtReader reader{.name = "SPECFEM3D Cartesian, external functions",
                           .input = "DATA/CMTSOLUTION, USE_EXTERNAL_SOURCE_FILE = .true.",
                           .rank = 2,
                           .judge = judge};
const bool registered = register_cmt_reader(reader);

}  // namespace
}  // namespace exp_slipv

// SPECFEM3D_GLOBE: blocks of 13 lines, latitude and longitude in degrees,
// depth in km; its external function is one for every source, so a finite
// fault is Gaussians only.
#include "inspect/cmt/cmt_reader.hpp"

namespace exp_slipv {
namespace {

Verdict judge(const CmtFacts& f) {
    Verdict v;
    if (f.list.block_lines == cmt_block_lines_with_function)
        v.cannot("its external function is one for every source: a list of blocks naming their own is not for it");
    judge_blocks(f, cmt_block_lines, v);
    if (f.list.findings.has(CmtFinding::short_half_duration))
        v.but("it widens half durations under 5 DT to 5 DT " + where(f.list, CmtFinding::short_half_duration));
    v.moment = ReaderMoment{tensors_moment_nm(f.list), "the tensors' sum", false};
    return v;
}

constexpr CmtReader reader{.name = "SPECFEM3D_GLOBE", .input = "DATA/CMTSOLUTION", .rank = 3, .judge = judge};
const bool registered = register_cmt_reader(reader);

}  // namespace
}  // namespace exp_slipv

// SPECFEM3D Cartesian with its built-in function (USE_EXTERNAL_SOURCE_FILE
// = .false.): blocks of 13 lines; each source's moment rate a Gaussian
// centred on its time shift, of half duration raised to 5 DT at least.
#include "inspect/cmt/cmt_reader.hpp"

namespace exp_slipv {
namespace {

Verdict judge(const CmtFacts& f) {
    Verdict v;
    judge_blocks(f, cmt_block_lines, v);
    if (f.list.findings.has(CmtFinding::short_half_duration))
        v.but("it widens half durations under 5 DT to 5 DT " + where(f.list, CmtFinding::short_half_duration));
    v.moment = ReaderMoment{tensors_moment_nm(f.list), "the tensors' sum", false};
    return v;
}

constexpr CmtReader reader{.name = "SPECFEM3D Cartesian, built-in function",
                           .input = "DATA/CMTSOLUTION, USE_EXTERNAL_SOURCE_FILE = .false.",
                           .rank = 1,
                           .judge = judge};
const bool registered = register_cmt_reader(reader);

}  // namespace
}  // namespace exp_slipv

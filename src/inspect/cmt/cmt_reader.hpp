// The solvers' readers of CMTSOLUTION lists and what each makes of one,
// from its rules: each lives in one file of readers/ and registers itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "inspect/cmt/cmt_list.hpp"
#include "inspect/cmt/function_files.hpp"
#include "inspect/verdict.hpp"

namespace exp_slipv {

struct CmtFacts {
    const CmtList& list;
    const FunctionFiles& functions;
    double dt = 0.0;  // the solver's step where given
};

struct CmtReader {
    std::string_view name;   // "SPECFEM3D Cartesian"
    std::string_view input;  // how it is given the list
    int rank = 0;            // its place in the lists
    Verdict (*judge)(const CmtFacts& facts) = nullptr;
};

bool register_cmt_reader(const CmtReader& reader);
std::vector<const CmtReader*> cmt_readers();  // in the order of their ranks

// "(3 lines, the first at line 12)".
std::string where(const CmtList& list, CmtFinding finding);
// The rules every reader of the blocks shares: the count of lines, a
// valid date, numbers, the values by their line.
void judge_blocks(const CmtFacts& facts, int block_lines, Verdict& verdict);
// The moment of the usable sources' tensors, N m.
double tensors_moment_nm(const CmtList& list);

}  // namespace exp_slipv

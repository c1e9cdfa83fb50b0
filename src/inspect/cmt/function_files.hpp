// The function files a list's blocks name, read as the solver reads them:
// one value a line ('#' and '!' lines are comments), value i applied at
// time step i; "reuse" takes source 1's function moved by its time shift
// in whole steps.  Relative names are opened from the folder the solver
// runs in, which is found as the first of the list's folder, its parent
// and the current folder that holds the first named file; failing those,
// beside the list under the name's last folder, where the rupture mode
// writes them.
#pragma once

#include <cstdint>
#include <string>

#include "inspect/cmt/cmt_list.hpp"
#include "moment/moment_series.hpp"

namespace exp_slipv {

struct FunctionFiles {
    std::string read_from;       // the folder the relative names were opened from; empty where none was
    std::uint64_t files = 0;     // blocks that name a file
    std::uint64_t reused = 0;    // blocks that say "reuse"
    std::int64_t longest = 0;    // values of the longest file
    double released_nm = 0.0;    // sum of M0 times each function's last value
    MomentRate rate;             // where dt is known: sum M0 (f_k - f_(k-1)) / dt at k dt
};

// Adds the files' findings to the list's.  dt 0: the files are checked
// and their moment summed, but no moment rate is formed.
FunctionFiles read_function_files(CmtList& list, const std::string& list_path, double dt);

}  // namespace exp_slipv

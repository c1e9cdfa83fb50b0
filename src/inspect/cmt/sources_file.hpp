// The sources of an inspected list as rows of numbers, in the list's
// order: where each is, its time shift and half duration, its moment and
// one nodal plane of its tensor, for a user's own tools and the picture
// script.
#pragma once

#include <string>

#include "inspect/cmt/cmt_list.hpp"

namespace exp_slipv {

inline constexpr const char* inspect_sources_file_name = "Exp_Inspect_Sources.csv";

// The moments to the last bit, so that their sum in the rows' order is the
// inspection's M0; everything else as %.10g.
void write_sources_file(int unit, const std::string& path, const CmtList& list, int threads);

}  // namespace exp_slipv

// The lists of point sources the rupture mode writes, for the solvers
// that take a finite fault as CMTSOLUTION blocks.  Each lives in one file
// of layouts/ and registers itself; --export and the help ask the registry
// beside the SRF layouts'.
#pragma once

#include <string_view>
#include <vector>

namespace exp_slipv {

struct PointSourceLayout {
    std::string_view name;       // as --export takes it: "cmtsolution"
    std::string_view file_name;  // "Exp_Rupture_CMTSOLUTION"
    std::string_view reader;     // who reads it, for the transcript and help
    int rank = 0;                // its place in the help, after the SRF layouts
    // Each block names the file of its source's moment function (a 14th
    // line), and the functions are written beside the list.
    bool external_functions = false;
};

bool register_point_source_layout(const PointSourceLayout& layout);
std::vector<const PointSourceLayout*> point_source_layouts();  // by rank
const PointSourceLayout* find_point_source_layout(std::string_view name);

}  // namespace exp_slipv

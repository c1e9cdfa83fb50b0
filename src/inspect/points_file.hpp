// Every point of an inspected SRF as a row of numbers, in the file's order:
// where it is, its slip, onset, rigidity and moment, for a user's own tools
// and the picture script.
#pragma once

#include <string>
#include <vector>

#include "inspect/inspection.hpp"

namespace exp_slipv {

inline constexpr const char* inspect_points_file_name = "Exp_Inspect_Points.csv";

// The moments to the last bit: summed in the rows' order they give the
// inspection's M0 exactly.  Everything else as %.10g.
void write_points_file(int unit, const std::string& path, const std::vector<InspectedPoint>& points, int threads);

}  // namespace exp_slipv

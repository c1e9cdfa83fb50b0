// Every point of an inspected SRF as a row of numbers, in the file's order:
// where it is, its slip, onset, rigidity and moment, for a user's own tools
// and the picture script.
#pragma once

#include <string>
#include <vector>

#include "inspect/inspection.hpp"

namespace exp_slipv {

inline constexpr const char* inspect_points_file_name = "Exp_Inspect_Points.csv";
// The file's columns, each a field of InspectedPoint of the same name.
inline constexpr const char* inspect_points_columns =
    "line,block,lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,rigidity_Pa,moment_Nm";

// The moments to the last bit: summed in the rows' order they give the
// inspection's M0 exactly.  Everything else as %.10g.
void write_points_file(int unit, const std::string& path, const std::vector<InspectedPoint>& points, int threads);

}  // namespace exp_slipv

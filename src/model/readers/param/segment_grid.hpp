// A USGS .param segment's subfaults placed at their centres.  Its rows are
// the subfaults' first point sources, row 1 at the boundary's first corner,
// rows running along strike, then down dip; the boundary encloses the
// point sources.  So each centre lies a fixed offset from its row, along
// strike and down dip: half of what the boundary's side exceeds the rows'
// own span by, which centres the subfaults within the boundary.
#pragma once

#include <span>
#include <vector>

#include "model/subfault.hpp"

namespace exp_slipv {

struct GridCorner {
    double lon = 0.0, lat = 0.0, depth = 0.0;
};

struct GridOffsets {
    double along_km = 0.0, down_km = 0.0;
};

// Moves the segment's rows (nx * ny of them, in the file's order) to their
// centres and gives the offsets; nothing, the rows untouched, where the
// boundary has fewer than 4 corners, row 1 is not at its first corner, or
// the offsets fall outside a subfault.
std::optional<GridOffsets> centre_segment(const std::vector<GridCorner>& corners, long nx, long ny, double dx_km, double dy_km,
                                          std::span<Subfault> rows);

}  // namespace exp_slipv

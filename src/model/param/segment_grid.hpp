// A USGS .param segment's grid of subfaults, from its boundary: the corner
// where row 1 lies, the corner next to it along strike and the one next to
// it down dip.  Row r (from 0) is cell (r mod nx, r / nx); its centre is
// half a cell along strike and down dip from the cell's first corner.
#pragma once

#include <optional>
#include <vector>

#include "model/subfault.hpp"

namespace exp_slipv {

struct GridCorner {
    double lon = 0.0, lat = 0.0, depth = 0.0;
};

class SegmentGrid {
public:
    // Places the subfault of row r at its cell's centre.
    void centre(Subfault& subfault, long row) const;

private:
    friend std::optional<SegmentGrid> segment_grid(const std::vector<GridCorner>& corners, long nx, long ny, double dx_km, double dy_km,
                                                   const Subfault& first_row);
    double lon0_ = 0.0, lat0_ = 0.0, depth0_ = 0.0, east_per_degree_ = 0.0;
    double along_[3] = {}, down_[3] = {};  // km east, north, down: the whole segment's sides
    long nx_ = 1, ny_ = 1;
};

// The grid, or nothing where the boundary is missing or row 1 is not at
// one of its corners (rows that are centres already).
std::optional<SegmentGrid> segment_grid(const std::vector<GridCorner>& corners, long nx, long ny, double dx_km, double dy_km,
                                        const Subfault& first_row);

}  // namespace exp_slipv

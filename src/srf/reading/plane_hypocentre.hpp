// Where a PLANE block puts the hypocentre: SHYP along strike from a
// segment's top centre and DHYP down its dip, on the first segment that
// holds it within its length and width (else the first).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "srf/reading/srf_reader.hpp"

namespace exp_slipv {

struct PlaneHypocentre {
    double lon_deg = 0.0, lat_deg = 0.0, depth_km = 0.0;
    std::size_t segment = 0;  // from 0
};

// None for no segments, or where the position is not finite.
std::optional<PlaneHypocentre> plane_hypocentre(const std::vector<PlaneSegment>& segments);

}  // namespace exp_slipv

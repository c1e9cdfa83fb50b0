// Where the rupture starts, on the plane of its segment: the model's
// hypocentre where its header states one, on the segment whose plane holds
// it (the nearest, of those it lies within); else the earliest subfault,
// as each segment's PLANE entry takes it.
#pragma once

#include <cstdint>
#include <vector>

#include <string>

#include "srf/plane_geometry.hpp"

namespace exp_slipv {

struct RuptureHypocentre {
    int segment = 1;
    double along_strike_km = 0.0, down_dip_km = 0.0;  // from the segment's start and top edges
    double off_plane_km = 0.0;
    double lon_deg = 0.0, lat_deg = 0.0, depth_km = 0.0;
    bool stated = false;  // the model states it
    std::string source;   // where: "the model's header"
    std::int64_t line = 0;  // else the earliest subfault's line
};

RuptureHypocentre rupture_hypocentre(const RuptureModel& model, const std::vector<SegmentLayout>& segments);

}  // namespace exp_slipv

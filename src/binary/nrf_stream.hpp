// What exp-slipv hands its helper for SeisSol's point-source file: the
// point count, then a record a point followed by its samples, as the
// machine holds them (the two are the same machine).  Values in SI units,
// positions still geographic: the helper, which links PROJ, projects them.
#pragma once

#include <cstdint>

namespace exp_slipv {

struct NrfVector {
    double x, y, z;
};

// The subfault as SeisSol's file holds it (its Subfault type's order).
struct NrfSubfault {
    double tinit;     // s
    double timestep;  // s
    double mu;        // Pa
    double area;      // m^2
    NrfVector tan1, tan2, normal;  // unit vectors, east-north-up
};

struct NrfPointRecord {
    double lon_deg, lat_deg;
    double z_m;  // up: minus the depth
    NrfSubfault subfault;
    // Samples of u1 (along the rake), u2 (across it) and u3 (normal),
    // m/s, which follow the record in that order.
    std::uint64_t counts[3];
};

static_assert(sizeof(NrfPointRecord) == 19 * 8, "the record has no padding");

}  // namespace exp_slipv

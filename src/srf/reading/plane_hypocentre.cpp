/*
 * Finds a PLANE segment that holds its own hypocentre and turns SHYP and DHYP into east and north
 * offsets from its top centre, plus a depth below DTOP. It then moves the top centre by those
 * offsets on the earth.
 */
#include "srf/reading/plane_hypocentre.hpp"

#include <cmath>

#include "numbers/earth_frame.hpp"

namespace exp_slipv {

std::optional<PlaneHypocentre> plane_hypocentre(const std::vector<PlaneSegment>& segments) {
    if (segments.empty()) return std::nullopt;
    std::size_t chosen = 0;
    // The scan runs from the last segment back and each match overwrites `chosen`, so the
    // lowest-indexed match wins; if none match, segment 0 stays.
    for (std::size_t i = segments.size(); i-- > 0;) {
        const PlaneSegment& q = segments[i];
        if (std::fabs(q.shyp_km) <= q.len_km / 2.0 && q.dhyp_km >= 0.0 && q.dhyp_km <= q.wid_km) chosen = i;
    }
    const PlaneSegment& q = segments[chosen];
    const double phi = radians(q.stk), delta = radians(q.dip);
    // The horizontal part of DHYP, DHYP cos(dip), points 90 degrees clockwise of the strike
    // azimuth phi.
    const double east = q.shyp_km * std::sin(phi) + q.dhyp_km * std::cos(delta) * std::cos(phi);
    const double north = q.shyp_km * std::cos(phi) - q.dhyp_km * std::cos(delta) * std::sin(phi);
    const EarthOffset at = moved_by(q.elon, q.elat, east, north);
    const PlaneHypocentre where{at.lon_deg, at.lat_deg, q.dtop_km + q.dhyp_km * std::sin(delta), chosen};
    if (!std::isfinite(where.lon_deg) || !std::isfinite(where.lat_deg) || !std::isfinite(where.depth_km)) return std::nullopt;
    return where;
}

}  // namespace exp_slipv

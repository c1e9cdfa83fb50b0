// Where a source is: its hypocentre and the extent of its points, as the
// console and the reports give them.
#pragma once

#include <algorithm>
#include <string>

#include "wording/figure_text.hpp"

namespace exp_slipv {

struct GeoPoint {
    double lon_deg = 0.0, lat_deg = 0.0, depth_km = 0.0;
};

// The least and greatest longitude, latitude and depth of the points.
struct PointsExtent {
    GeoPoint low, high;
    bool any = false;
    void add(const GeoPoint& p) {
        if (!any) {
            low = high = p;
            any = true;
            return;
        }
        low = {std::min(low.lon_deg, p.lon_deg), std::min(low.lat_deg, p.lat_deg), std::min(low.depth_km, p.depth_km)};
        high = {std::max(high.lon_deg, p.lon_deg), std::max(high.lat_deg, p.lat_deg), std::max(high.depth_km, p.depth_km)};
    }
};

// Degrees to 1e-5 (a metre) and depths to 1e-3 km: a position read back
// from a plane's geometry shows no rounding noise.
inline constexpr int degree_decimals = 5, depth_decimals = 3;

inline std::string position_text(const GeoPoint& p) {
    return decimals_text(p.lon_deg, degree_decimals) + ", " + decimals_text(p.lat_deg, degree_decimals) + ", " +
           decimals_text(p.depth_km, depth_decimals);
}

// " Hypocentre (lon, lat, depth km) = -71.67, -31.57, 22.4: the model's header"
inline std::string hypocentre_line(const GeoPoint& p, const std::string& source) {
    return " Hypocentre (lon, lat, depth km) = " + position_text(p) + ": " + source;
}

// " Extent of the points: lon -73 to -70.9, lat -32.5 to -30.1, depth (km) 1.2 to 50"
inline std::string extent_line(const PointsExtent& e, const char* points) {
    return " Extent of the " + std::string(points) + ": lon " + decimals_text(e.low.lon_deg, degree_decimals) + " to " +
           decimals_text(e.high.lon_deg, degree_decimals) + ", lat " + decimals_text(e.low.lat_deg, degree_decimals) +
           " to " + decimals_text(e.high.lat_deg, degree_decimals) + ", depth (km) " +
           decimals_text(e.low.depth_km, depth_decimals) + " to " + decimals_text(e.high.depth_km, depth_decimals);
}

}  // namespace exp_slipv

// A small patch of the Earth as a flat frame: east, north and down in km
// about a point, a degree of latitude as long everywhere.  Good to metres
// over a fault's size.
#pragma once

#include <cmath>
#include <numbers>

namespace exp_slipv {

inline constexpr double earth_radius_km = 6371.0;
inline constexpr double km_per_degree = std::numbers::pi * earth_radius_km / 180.0;

inline double radians(double degrees) { return degrees * (std::numbers::pi / 180.0); }

struct EarthOffset {
    double lon_deg = 0.0, lat_deg = 0.0;
};

// The longitude and latitude east_km and north_km away from (lon, lat).
inline EarthOffset moved_by(double lon_deg, double lat_deg, double east_km, double north_km) {
    return {lon_deg + east_km / (km_per_degree * std::cos(radians(lat_deg))), lat_deg + north_km / km_per_degree};
}

}  // namespace exp_slipv

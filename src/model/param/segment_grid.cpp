/*
 * Lays a flat local grid over a segment, built from its corner points, the counts nx and ny, and
 * its first subfault, then places each subfault's centre on that grid. segment_grid measures the
 * corners as kilometre offsets east, north and down from corner 0. It refuses the grid unless the
 * first subfault lies close to that corner. It takes whichever edge, to corner 1 or to corner 3,
 * runs nearer the strike as the along-strike side. centre steps fractions of those two sides by
 * row index.
 */
#include "model/param/segment_grid.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace exp_slipv {

namespace {

using std::numbers::pi;

// Kilometres per degree of arc on a sphere of radius 6371 km, about 111.19.
constexpr double km_per_degree = pi * 6371.0 / 180.0;
// Row 1 is at the first corner when closer than this part of a subfault.
constexpr double at_corner_fraction = 0.1;
constexpr std::size_t corners_needed = 4;

double radians(double degrees) { return degrees * (pi / 180.0); }

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

std::optional<SegmentGrid> segment_grid(const std::vector<GridCorner>& corners, long nx, long ny, double dx_km, double dy_km,
                                        const Subfault& first) {
    if (corners.size() < corners_needed) return std::nullopt;
    SegmentGrid g;
    g.nx_ = nx;
    g.ny_ = ny;
    g.lon0_ = corners[0].lon;
    g.lat0_ = corners[0].lat;
    g.depth0_ = corners[0].depth;
    g.east_per_degree_ = km_per_degree * std::cos(radians(g.lat0_));
    const auto offset = [&](double lon, double lat, double depth, double out[3]) {
        // remainder keeps the longitude difference within half a turn. A corner at -179.9 seen
        // from 179.9 is therefore 0.2 degrees east, not 359.8 west.
        out[0] = std::remainder(lon - g.lon0_, 360.0) * g.east_per_degree_;
        out[1] = (lat - g.lat0_) * km_per_degree;
        out[2] = depth - g.depth0_;
    };
    double row[3];
    offset(first.lon_deg, first.lat_deg, first.depth_km, row);
    // With dx 2 km and dy 1 km, the first subfault must lie within 0.1 km of corner 0.
    if (norm(row) > at_corner_fraction * std::min(dx_km, dy_km)) return std::nullopt;
    // The corner's two neighbours: the one whose side runs along strike is
    // the one that runs horizontally and parallel to the strike.
    double a[3], b[3];
    offset(corners[1].lon, corners[1].lat, corners[1].depth, a);
    offset(corners[3].lon, corners[3].lat, corners[3].depth, b);
    // The strike's unit vector as (east, north), strike measured clockwise from north.
    const double s[2] = {std::sin(radians(first.strike_deg)), std::cos(radians(first.strike_deg))};
    const auto alignment = [&](const double v[3]) {
        const double length = norm(v);
        // The horizontal part along the strike is divided by the edge's full length, so an edge
        // that also dips scores lower. A zero-length edge scores 0.
        return length > 0.0 ? std::fabs(v[0] * s[0] + v[1] * s[1]) / length : 0.0;
    };
    const bool a_along = alignment(a) >= alignment(b);
    std::copy(a_along ? a : b, (a_along ? a : b) + 3, g.along_);
    std::copy(a_along ? b : a, (a_along ? b : a) + 3, g.down_);
    // The negated test refuses NaN lengths as well as zero ones.
    if (!(norm(g.along_) > 0.0) || !(norm(g.down_) > 0.0)) return std::nullopt;
    return g;
}

void SegmentGrid::centre(Subfault& s, long row) const {
    const double i = static_cast<double>(row % nx_) + 0.5, j = static_cast<double>(row / nx_) + 0.5;
    const double fi = i / static_cast<double>(nx_), fj = j / static_cast<double>(ny_);
    const double east = fi * along_[0] + fj * down_[0];
    const double north = fi * along_[1] + fj * down_[1];
    s.depth_km = depth0_ + fi * along_[2] + fj * down_[2];
    s.lat_deg = lat0_ + north / km_per_degree;
    double lon = lon0_ + east / east_per_degree_;
    // Brings the longitude back into (-180, 180] after a step across the antimeridian.
    if (lon > 180.0) lon -= 360.0;
    if (lon <= -180.0) lon += 360.0;
    s.lon_deg = lon;
}

}  // namespace exp_slipv

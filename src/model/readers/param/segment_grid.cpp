/*
 * Moves a .param segment's rows to their subfault centres, working in a flat local frame at the
 * boundary's first corner. Frame converts degrees and depth to km east, north and down, and back
 * again. centre_segment finds the along-strike and down-dip sides, compares each with the rows'
 * span, and shifts every row by half the difference. Each check that fails returns nothing before
 * any row moves.
 */
#include "model/readers/param/segment_grid.hpp"

#include <cmath>
#include <numbers>

namespace exp_slipv {

namespace {

using std::numbers::pi;

// About 111.19 km per degree of latitude on a sphere of radius 6371 km.
constexpr double km_per_degree = pi * 6371.0 / 180.0;
// Row 1 is at the first corner when closer than this part of a subfault.
constexpr double at_corner_fraction = 0.1;
constexpr std::size_t corners_needed = 4;

double radians(double degrees) { return degrees * (pi / 180.0); }

struct Vec {
    double e = 0.0, n = 0.0, d = 0.0;  // km east, north, down
    Vec operator-(const Vec& o) const { return {e - o.e, n - o.n, d - o.d}; }
    Vec operator+(const Vec& o) const { return {e + o.e, n + o.n, d + o.d}; }
    Vec operator*(double k) const { return {e * k, n * k, d * k}; }
    double dot(const Vec& o) const { return e * o.e + n * o.n + d * o.d; }
    double norm() const { return std::sqrt(dot(*this)); }
};

// A plane tangent at the boundary's first corner: over a segment's few
// hundred km its distortion stays below the offsets' own precision.
class Frame {
public:
    // The east distance per degree shrinks with latitude: at 60 degrees it is half of
    // km_per_degree.
    explicit Frame(const GridCorner& origin)
        : origin_(origin), east_per_degree_(km_per_degree * std::cos(radians(origin.lat))) {}
    Vec at(double lon, double lat, double depth) const {
        // remainder keeps longitude differences within -180 to 180, so a segment across the date
        // line stays contiguous.
        return {std::remainder(lon - origin_.lon, 360.0) * east_per_degree_, (lat - origin_.lat) * km_per_degree, depth - origin_.depth};
    }
    void place(const Vec& v, Subfault& s) const {
        s.lat_deg = origin_.lat + v.n / km_per_degree;
        double lon = origin_.lon + v.e / east_per_degree_;
        if (lon > 180.0) lon -= 360.0;
        if (lon <= -180.0) lon += 360.0;
        s.lon_deg = lon;
        s.depth_km = origin_.depth + v.d;
    }

private:
    GridCorner origin_;
    double east_per_degree_;
};

}  // namespace

std::optional<GridOffsets> centre_segment(const std::vector<GridCorner>& corners, long nx, long ny, double dx_km, double dy_km,
                                          std::span<Subfault> rows) {
    if (corners.size() < corners_needed || rows.size() != static_cast<std::size_t>(nx * ny)) return std::nullopt;
    const Frame frame(corners[0]);
    const auto position = [&](const Subfault& s) { return frame.at(s.lon_deg, s.lat_deg, s.depth_km); };
    if (position(rows[0]).norm() > at_corner_fraction * std::min(dx_km, dy_km)) return std::nullopt;
    // The corner's two neighbours: the side along strike is the one that
    // runs horizontally, parallel to the strike.
    Vec a = frame.at(corners[1].lon, corners[1].lat, corners[1].depth);
    Vec b = frame.at(corners[3].lon, corners[3].lat, corners[3].depth);
    const Vec strike{std::sin(radians(rows[0].strike_deg)), std::cos(radians(rows[0].strike_deg)), 0.0};
    const auto alignment = [&](const Vec& v) { return v.norm() > 0.0 ? std::fabs(v.dot(strike)) / v.norm() : 0.0; };
    // Of corners 1 and 3, the side closer to the strike direction is taken as along strike and the
    // other as down dip.
    if (alignment(a) < alignment(b)) std::swap(a, b);
    if (!(a.norm() > 0.0) || !(b.norm() > 0.0)) return std::nullopt;
    const Vec along = a * (1.0 / a.norm()), down = b * (1.0 / b.norm());
    const Vec first = position(rows[0]);
    // nx - 1 is the last row of the first strike line and nx * (ny - 1) is the first row of the
    // last one; both rely on rows.size() == nx * ny.
    const double span_along = (position(rows[static_cast<std::size_t>(nx - 1)]) - first).dot(along);
    const double span_down = (position(rows[static_cast<std::size_t>(nx * (ny - 1))]) - first).dot(down);
    // Example: a 50 km side and 5 rows 10 km apart, spanning 40 km, give an offset of (50 - 40) /
    // 2 = 5 km.
    const GridOffsets offsets{(a.norm() - span_along) / 2.0, (b.norm() - span_down) / 2.0};
    if (!(offsets.along_km > 0.0 && offsets.along_km < dx_km && offsets.down_km > 0.0 && offsets.down_km < dy_km)) return std::nullopt;
    const Vec shift = along * offsets.along_km + down * offsets.down_km;
    for (Subfault& s : rows) frame.place(position(s) + shift, s);
    return offsets;
}

}  // namespace exp_slipv

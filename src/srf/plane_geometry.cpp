/*
 * Turns subfaults into SRF PLANE entries, one per run of consecutive subfaults sharing a segment
 * number. Each run is averaged into a centre, strike and dip. Every point is then projected onto
 * along-strike and down-dip coordinates, and the distinct columns and rows are counted. From these
 * come the grid size, length, width, top-centre position and hypocentre offsets. lay_out_segments
 * makes the runs, lay_out_segment does the work for one run, and describe_segment keeps only its
 * PlaneEntry.
 */
#include "srf/plane_geometry.hpp"

#include "numbers/earth_frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace exp_slipv {

namespace {

using std::numbers::pi;

// Points closer than this part of a subfault's side share a column or row.
constexpr double same_line_fraction = 0.3;

double degrees(double radians) { return radians * (180.0 / pi); }

// The difference of two longitudes, within (-180, 180].
double longitude_difference(double a, double b) {
    // fmod keeps the sign of a - b, so both ends are folded: 179 and -179 give fmod(358) = 358,
    // then -2.
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

// How many groups the sorted values form, a new one after each gap wider
// than the tolerance.
int groups(std::vector<double> values, double tolerance) {
    std::sort(values.begin(), values.end());
    // An empty list makes no groups; e.g. {0, 0.1, 5, 5.2} with tolerance 1 makes 2.
    int count = values.empty() ? 0 : 1;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] - values[i - 1] > tolerance) ++count;
    return count;
}

}  // namespace

// The plane's frame, east, north and down in km about the points' mean:
//
//        north                 along strike  s = (sin phi, cos phi, 0)
//          |   s               down dip      d = (cos delta cos phi,
//          |  /                                   -cos delta sin phi, sin delta)
//          | / phi
//          +-------- east      x = p.s, y = p.d for a point p
SegmentLayout lay_out_segment(std::span<const Subfault> points, const std::optional<Hypocentre>& hypocentre) {
    SegmentLayout layout;
    PlaneEntry& plane = layout.plane;
    const double n = static_cast<double>(points.size());
    double lon0 = 0.0, lat0 = 0.0, depth0 = 0.0, sin_sum = 0.0, cos_sum = 0.0, dip_sum = 0.0, area_sum = 0.0;
    // Needs at least one point; lay_out_segments only passes non-empty runs.
    double min_area = points.front().area_m2;
    for (const Subfault& p : points) {
        // Longitudes are summed relative to the first point so a segment across the antimeridian
        // averages near it, not near 0.
        lon0 += longitude_difference(p.lon_deg, points.front().lon_deg);
        lat0 += p.lat_deg;
        depth0 += p.depth_km;
        sin_sum += std::sin(radians(p.strike_deg));
        cos_sum += std::cos(radians(p.strike_deg));
        dip_sum += p.dip_deg;
        area_sum += p.area_m2;
        min_area = std::min(min_area, p.area_m2);
    }
    lon0 = points.front().lon_deg + lon0 / n;
    lat0 /= n;
    depth0 /= n;
    // Strike is a circular mean: strikes 350 and 10 give sin sum 0 and atan2 0, so strike 0 rather
    // than 180.
    double strike = degrees(std::atan2(sin_sum, cos_sum));
    if (strike < 0.0) strike += 360.0;
    const double dip = dip_sum / n;
    plane.strike_deg = strike;
    plane.dip_deg = dip;

    const double phi = radians(strike), delta = radians(dip);
    const double s[3] = {std::sin(phi), std::cos(phi), 0.0};
    const double d[3] = {std::cos(delta) * std::cos(phi), -std::cos(delta) * std::sin(phi), std::sin(delta)};
    const double east_per_degree = km_per_degree * std::cos(radians(lat0));
    std::vector<double> xs, ys;
    xs.reserve(points.size());
    ys.reserve(points.size());
    // The plane's normal, s x d: a point's distance off the plane.
    const double normal[3] = {std::cos(phi) * std::sin(delta), -std::sin(phi) * std::sin(delta), -std::cos(delta)};
    double off = 0.0;
    const auto on_plane = [&](double lon, double lat, double depth, double& x, double& y) {
        const double e = longitude_difference(lon, lon0) * east_per_degree;
        const double north = (lat - lat0) * km_per_degree;
        const double down = depth - depth0;
        x = e * s[0] + north * s[1] + down * s[2];
        y = e * d[0] + north * d[1] + down * d[2];
        off = e * normal[0] + north * normal[1] + down * normal[2];
    };
    for (const Subfault& p : points) {
        double x, y;
        on_plane(p.lon_deg, p.lat_deg, p.depth_km, x, y);
        xs.push_back(x);
        ys.push_back(y);
    }
    const auto [xmin, xmax] = std::minmax_element(xs.begin(), xs.end());
    const auto [ymin, ymax] = std::minmax_element(ys.begin(), ys.end());
    // A nominal cell side in km, the square root of the mean area; it is used where no grid is
    // found.
    const double side = std::sqrt(area_sum / n) / 1000.0;  // km
    // The tolerance scales with the smallest subfault, so fine cells are not merged into one
    // column.
    const double tolerance = same_line_fraction * std::sqrt(min_area) / 1000.0;
    const int columns = groups(xs, tolerance), rows = groups(ys, tolerance);
    double dx = side, dy = side;
    // A grid is taken only when every column-row pair is filled. For example, 3 columns by 2 rows
    // with 6 points is regular, while 7 points is not.
    plane.regular = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) == points.size();
    if (plane.regular) {
        plane.nstk = columns;
        plane.ndip = rows;
        // Centres spanning 0 to 10 km in 3 columns give dx 5 and length 15, half a cell beyond
        // each outer centre.
        if (columns > 1) dx = (*xmax - *xmin) / (columns - 1);
        if (rows > 1) dy = (*ymax - *ymin) / (rows - 1);
        const double mean_area_km2 = area_sum / n / 1e6;
        // A single column has no spacing along strike, so the cell width comes from the mean area:
        // 25 km² and dy 5 give dx 5.
        if (columns == 1 && rows > 1) dx = mean_area_km2 / dy;
        if (rows == 1 && columns > 1) dy = mean_area_km2 / dx;
        plane.length_km = columns * dx;
        plane.width_km = rows * dy;
    } else {
        // Irregular points are written as one row, spanning their centres plus one nominal side.
        plane.nstk = static_cast<int>(points.size());
        plane.ndip = 1;
        plane.length_km = (*xmax - *xmin) + side;
        plane.width_km = (*ymax - *ymin) + side;
    }
    const double x_centre = (*xmin + *xmax) / 2.0;
    // The top edge lies half a cell up dip from the shallowest centres, and ELON/ELAT is that
    // edge's midpoint.
    const double y_top = *ymin - dy / 2.0;
    const double e = x_centre * s[0] + y_top * d[0];
    const double north = x_centre * s[1] + y_top * d[1];
    plane.elon = lon0 + e / east_per_degree;
    if (plane.elon > 180.0) plane.elon -= 360.0;
    if (plane.elon < -180.0) plane.elon += 360.0;
    plane.elat = lat0 + north / km_per_degree;
    // Clamped so a top edge projected above the surface is reported at depth 0.
    plane.top_depth_km = std::max(0.0, depth0 + y_top * d[2]);

    // The hypocentre: the model's, else where the segment's rupture starts.
    double hypo_x, hypo_y;
    if (hypocentre) {
        on_plane(hypocentre->lon_deg, hypocentre->lat_deg, hypocentre->depth_km, hypo_x, hypo_y);
        // on_plane overwrites off on every call, so this reads the hypocentre's own distance off
        // the plane.
        layout.hypo_off_plane_km = std::fabs(off);
    } else {
        // Without a model hypocentre, the point with the earliest onset is used; on ties, the
        // first such point is kept.
        std::size_t first = 0;
        for (std::size_t i = 1; i < points.size(); ++i)
            if (points[i].onset_s < points[first].onset_s) first = i;
        hypo_x = xs[first];
        hypo_y = ys[first];
    }
    plane.hypo_along_km = hypo_x - x_centre;
    plane.hypo_down_km = hypo_y - y_top;

    layout.cell_along_km = plane.regular ? dx : side;
    layout.cell_down_km = plane.regular ? dy : side;
    const double x_start = x_centre - plane.length_km / 2.0;
    layout.along_km.reserve(points.size());
    layout.down_km.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Positions are measured from the plane's start edge and top, so in a regular grid the
        // first column sits at dx/2.
        layout.along_km.push_back(xs[i] - x_start);
        layout.down_km.push_back(ys[i] - y_top);
    }
    return layout;
}

PlaneEntry describe_segment(std::span<const Subfault> points, const std::optional<Hypocentre>& hypocentre) {
    return lay_out_segment(points, hypocentre).plane;
}

std::vector<SegmentLayout> lay_out_segments(const RuptureModel& model) {
    std::vector<SegmentLayout> layouts;
    const std::span<const Subfault> all(model.subfaults);
    std::size_t begin = 0;
    // Runs are split wherever the segment number changes, so a segment split across non-adjacent
    // runs yields several layouts. No subfaults yield no layouts.
    for (std::size_t i = 1; i <= all.size(); ++i)
        if (i == all.size() || all[i].segment != all[begin].segment) {
            layouts.push_back(lay_out_segment(all.subspan(begin, i - begin), model.hypocentre));
            begin = i;
        }
    return layouts;
}

}  // namespace exp_slipv

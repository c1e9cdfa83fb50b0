/*
 * Decides the size of one segment's subfaults and records on the model any departure from the
 * header. A segment's own positive Dx and Dz win outright; a decision is noted when their area
 * differs from the header's by more than 1 %. Otherwise the header's Dx and Dz are used, unless
 * the segment's LEN x WID over its row count disagrees by more than 1 %. In that case a size is
 * derived from the rows' distinct depths, or by scaling the header's shape to that area, and the
 * choice is recorded. A ModelError is thrown when neither the segment nor the header gives a size.
 */
#include "model/readers/fsp/fsp_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/model_error.hpp"
#include "source/shape.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// The tolerance applies to the ratio of two areas, not to the sides. For example, 3 x 3 against 3
// x 3.02 is off by about 0.0067 and is accepted.
constexpr double size_tolerance = 0.01;  // 1 % of the area
// Depths closer than this, 1 m, count as one row down dip.
constexpr double same_depth_km = 1e-3;
constexpr double least_dip_for_rows = 1.0;  // degrees: flatter faults have one depth

// Sentinels, zero, negatives and NaN all become nothing, because the !(v > 0) test also rejects
// NaN.
std::optional<double> above_zero(std::optional<double> v) {
    if (!v || fsp_sentinel(*v) || !(*v > 0.0)) return std::nullopt;
    return v;
}

// How many rows down dip: the distinct depths of the segment's rows.
std::size_t depth_rows(const FspFile& f, std::size_t segment) {
    const std::optional<std::size_t> z = f.segments[segment].column("Z");
    // With no Z column the count is 0, which makes segment_geometry scale the header's shape
    // instead.
    if (!z) return 0;
    std::vector<double> depths;
    for (std::size_t r = 0; r < f.rows.size(); ++r)
        if (f.row_segment[r] == segment) depths.push_back(f.rows[r][*z]);
    std::sort(depths.begin(), depths.end());
    // Sorted depths start one row, and each gap larger than same_depth_km adds one. For example,
    // 1.0, 1.0005, 3.0 and 5.0 give 3.
    std::size_t count = depths.empty() ? 0 : 1;
    for (std::size_t i = 1; i < depths.size(); ++i) count += depths[i] - depths[i - 1] > same_depth_km;
    return count;
}

}  // namespace

SegmentGeometry segment_geometry(const FspFile& f, std::size_t k, RuptureModel& model) {
    const FspSegment& s = f.segments[k];
    const FspHeader& h = f.header;
    const std::string name = "segment " + std::to_string(k + 1);
    if (above_zero(s.dx_km) && above_zero(s.dz_km)) {
        const SegmentGeometry own{*s.dx_km, *s.dz_km};
        // Only the areas are compared, so an own 2 x 4 against a header 4 x 2 raises no decision.
        if (h.dx_km && h.dz_km && std::fabs(own.dx_km * own.dz_km / (*h.dx_km * *h.dz_km) - 1.0) > size_tolerance)
            model.decide(s.dx_line, "geometry", name + ": its own Dx = " + short_number(own.dx_km) + " km, Dz = " + short_number(own.dz_km) +
                                                    " km, not the header's (line " + std::to_string(h.dx_line) + ")");
        return own;
    }
    if (!above_zero(h.dx_km) || !above_zero(h.dz_km))
        throw ModelError{s.column_line, name + ": no Dx and Dz (the segment's or the header's)"};
    SegmentGeometry g{*h.dx_km, *h.dz_km};
    const auto length = above_zero(s.length_km), width = above_zero(s.width_km);
    if (!length || !width || s.rows == 0) return g;
    // This is the area per row, in km². For example, LEN 40 and WID 20 over 200 rows give 4 km²; a
    // header 2 x 2 then matches and is kept.
    const double area = *length * *width / static_cast<double>(s.rows);
    if (std::fabs(g.dx_km * g.dz_km / area - 1.0) <= size_tolerance) return g;
    // The segment's own size: its rows down dip from their depths, where
    // they fill a grid; else the header's shape scaled to its area.
    const std::size_t down = depth_rows(f, k);
    const double dip = s.dip.value_or(h.dip.value_or(0.0));
    std::string how;
    // A grid needs a dip of at least 1 degree and a row count that divides evenly by the depth
    // rows. For example, 200 rows at 10 depths make 20 along strike, so Dx = 40 / 20 = 2 km and Dz
    // = 20 / 10 = 2 km.
    if (down > 0 && dip >= least_dip_for_rows && s.rows % down == 0) {
        g = {*length / static_cast<double>(s.rows / down), *width / static_cast<double>(down)};
        how = std::to_string(s.rows / down) + " x " + std::to_string(down) + " subfaults";
    } else {
        // The scale keeps the header's Dx:Dz ratio. For example, a header 2 x 1 (2 km²) scaled to
        // 8 km² gives a scale of 2 and a size of 4 x 2.
        const double scale = std::sqrt(area / (g.dx_km * g.dz_km));
        g = {g.dx_km * scale, g.dz_km * scale};
        how = "the header's Dx:Dz scaled to its area";
    }
    model.decide(s.size_line, "geometry", name + ": LEN x WID = " + short_number(*length) + " x " + short_number(*width) + " km in " +
                                              std::to_string(s.rows) + " rows (" + how + "): Dx = " + short_number(g.dx_km) + " km, Dz = " +
                                              short_number(g.dz_km) + " km, not the header's " + short_number(*h.dx_km) + " x " +
                                              short_number(*h.dz_km) + " km (line " + std::to_string(h.dx_line) + ")");
    return g;
}

}  // namespace exp_slipv

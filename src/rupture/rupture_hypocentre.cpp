/*
 * Places the rupture's start on one segment's plane, in kilometres along strike and down dip. A
 * hypocentre stated by the model goes to the segment that contains it, or else the nearest one.
 * Without one, the subfault with the earliest onset is taken and its line is kept.
 */
#include "rupture/rupture_hypocentre.hpp"

#include <cstddef>
#include <limits>

namespace exp_slipv {

namespace {

bool within(const SegmentLayout& s, double along, double down) {
    return along >= 0.0 && along <= s.plane.length_km && down >= 0.0 && down <= s.plane.width_km;
}

}  // namespace

RuptureHypocentre rupture_hypocentre(const RuptureModel& model, const std::vector<SegmentLayout>& segments) {
    RuptureHypocentre h;
    if (model.subfaults.empty() || segments.empty()) return h;
    if (model.hypocentre) {
        // Each segment's PLANE places the hypocentre on its plane; the one
        // it lies within and nearest to holds it.
        std::size_t best = 0;
        double best_distance = std::numeric_limits<double>::infinity();
        bool best_within = false;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const SegmentLayout& s = segments[i];
            // The plane's hypocentre offset along strike counts from the plane's centre, so adding
            // half the length moves it to the start edge. For example, -3 km on a 20 km plane
            // gives 7 km.
            const double along = s.plane.hypo_along_km + s.plane.length_km / 2.0;
            const bool inside = within(s, along, s.plane.hypo_down_km);
            // A segment that contains the point beats one that does not. Between two of the same
            // kind, the smaller off-plane distance wins, and strict less-than keeps the earlier
            // segment on a tie.
            if ((inside && !best_within) || (inside == best_within && s.hypo_off_plane_km < best_distance)) {
                best = i;
                best_distance = s.hypo_off_plane_km;
                best_within = inside;
            }
        }
        const SegmentLayout& s = segments[best];
        h.segment = model.segments[best];
        h.along_strike_km = s.plane.hypo_along_km + s.plane.length_km / 2.0;
        h.down_dip_km = s.plane.hypo_down_km;
        h.off_plane_km = s.hypo_off_plane_km;
        h.lon_deg = model.hypocentre->lon_deg;
        h.lat_deg = model.hypocentre->lat_deg;
        h.depth_km = model.hypocentre->depth_km;
        h.stated = true;
        h.source = model.hypocentre->source;
        return h;
    }
    // The earliest subfault, found segment by segment in the SRF's order.
    std::size_t first = 0, segment = 0, index = 0, k = 0;
    // k indexes the subfaults as one flat list. This assumes they are stored segment by segment,
    // with as many per segment as along_km holds. Strict less-than keeps the first of equal
    // onsets.
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (std::size_t j = 0; j < segments[i].along_km.size(); ++j, ++k)
            if (model.subfaults[k].onset_s < model.subfaults[first].onset_s) {
                first = k;
                segment = i;
                index = j;
            }
    const Subfault& s = model.subfaults[first];
    h.segment = model.segments[segment];
    h.along_strike_km = segments[segment].along_km[index];
    h.down_dip_km = segments[segment].down_km[index];
    h.lon_deg = s.lon_deg;
    h.lat_deg = s.lat_deg;
    h.depth_km = s.depth_km;
    h.line = s.line;
    return h;
}

}  // namespace exp_slipv

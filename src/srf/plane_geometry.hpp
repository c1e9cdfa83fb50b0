// A PLANE entry for one segment, from its subfaults' positions and
// orientation: the segment's mean strike and dip, its points placed on the
// plane along strike (x) and down dip (y), counted in columns and rows.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "model/subfault.hpp"

namespace exp_slipv {

struct PlaneEntry {
    double elon = 0.0, elat = 0.0;  // the top centre, degrees
    int nstk = 0, ndip = 0;         // nstk * ndip = the segment's points
    double length_km = 0.0, width_km = 0.0;
    double strike_deg = 0.0, dip_deg = 0.0;
    double top_depth_km = 0.0;
    double hypo_along_km = 0.0, hypo_down_km = 0.0;  // from the top centre
    bool regular = true;  // the points fill a grid of nstk by ndip
};

// The hypocentre, where given, is placed on the segment's plane (its
// distance off the plane dropped); else the segment's earliest point is it.
PlaneEntry describe_segment(std::span<const Subfault> points, const std::optional<Hypocentre>& hypocentre = std::nullopt);

// The entry, and where each point lies on its plane: along strike from the
// plane's start edge and down dip from its top edge, km, in the points'
// order (the SRF's).  The top centre is at (length_km / 2, 0).
struct SegmentLayout {
    PlaneEntry plane;
    std::vector<double> along_km, down_km;
    // A subfault's cell on the plane: the grid's spacing, or for points
    // that fill no grid a square of their mean area.
    double cell_along_km = 0.0, cell_down_km = 0.0;
    // How far the model's hypocentre lies off the plane, km (0 where the
    // model states none and the earliest point stands for it).
    double hypo_off_plane_km = 0.0;
};

SegmentLayout lay_out_segment(std::span<const Subfault> points, const std::optional<Hypocentre>& hypocentre = std::nullopt);

// Every segment of the model, in its order, each from its run of subfaults.
std::vector<SegmentLayout> lay_out_segments(const RuptureModel& model);

}  // namespace exp_slipv

// The size of an FSP segment's subfaults: its own "Dx = ... Dz = ..." line,
// else the header's single line, which describes the first segment only:
// where that disagrees with the segment's LEN x WID over its subfault count,
// the segment's own size wins.
#pragma once

#include <cstddef>

#include "model/readers/fsp/fsp_file.hpp"

namespace exp_slipv {

struct SegmentGeometry {
    double dx_km = 0.0, dz_km = 0.0;
};

// A ModelError at the segment when no size is given at all.
SegmentGeometry segment_geometry(const FspFile& file, std::size_t segment, RuptureModel& model);

}  // namespace exp_slipv

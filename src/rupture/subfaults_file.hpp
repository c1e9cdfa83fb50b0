// Every subfault of a rupture as a row of numbers, in the SRF's order, for a
// user's own tools (numpy.genfromtxt(..., names=True), pandas.read_csv) and
// the picture script: where it lies on its segment's plane and on the
// Earth, its slip, onset, pulse length, rigidity and moment, and the size
// of its cell on the plane.
#pragma once

#include <string>
#include <vector>

#include "rupture/pulse_plan.hpp"
#include "srf/plane_geometry.hpp"

namespace exp_slipv {

inline constexpr const char* subfaults_file_name = "Exp_Subfaults.csv";

// The moments are written to the last bit (the shortest text that reads
// back as the same double): summed in the rows' order they give the run's
// M0 exactly.  Everything else as %.10g.
void write_subfaults_file(int unit, const std::string& path, const RuptureModel& model,
                          const std::vector<SegmentLayout>& segments, const PulsePlans& plans, int threads);

}  // namespace exp_slipv

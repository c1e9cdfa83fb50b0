// The steps of a rupture that every run of it shares, whether it writes
// files or hands arrays to a caller: the model read and planned, and the
// figures of its moment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/subfault.hpp"
#include "rupture/moment_rate.hpp"
#include "rupture/pulse_plan.hpp"
#include "rupture/rupture_command_line.hpp"
#include "rupture/rupture_hypocentre.hpp"
#include "rupture/rupture_report.hpp"
#include "srf/plane_geometry.hpp"

namespace exp_slipv {

struct PlannedRupture {
    RuptureModel model;
    double dt = 0.0;
    std::optional<PulsePlans> plans;
    // Values the model seldom means: "FILE:LINE: what", a line each.
    std::vector<std::string> warnings;
    std::vector<SegmentLayout> segments;
    RuptureHypocentre hypocentre;
};

// The model read, its sampling step chosen, its pulses planned, the
// layouts asked checked against it and --shift-onsets on record.  A model
// that cannot be used throws ModelError, a file that cannot be read
// ModelReadFailure.
PlannedRupture plan_rupture(const RuptureOptions& o);

// The report's figures of a planned rupture and its moment.
RuptureFigures rupture_report_figures(const RuptureOptions& o, const PlannedRupture& rupture, const MomentFigures& moment,
                                      const MomentSpectrum& spectrum);

}  // namespace exp_slipv

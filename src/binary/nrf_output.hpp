// SeisSol's point-source file (NRF), written by the helper from the
// rupture's own values, without the converter SeisSol users otherwise run
// on an SRF.
#pragma once

#include <optional>
#include <string>

#include "binary/nrf_stream.hpp"
#include "srf/srf_text.hpp"

namespace exp_slipv {

// An SrfWriter: every point of the content, projected to the content's
// projection.
void write_nrf(int unit, const std::string& path, const SrfContent& content, const SrfLayout& layout, int threads);

// Why PROJ cannot project to this CRS in metres, in its words; nothing
// where it can, or where the helper that asks PROJ cannot be started (the
// writing says so).
std::optional<std::string> projection_problem(const std::string& crs);

// The directions of a point's slip, unit vectors east-north-up: along the
// rake (tan1), across it (tan2, rake + 90 degrees) and the fault's normal.
NrfVector along_rake(double strike_deg, double dip_deg, double rake_deg);
NrfVector across_rake(double strike_deg, double dip_deg, double rake_deg);
NrfVector fault_normal(double strike_deg, double dip_deg);

}  // namespace exp_slipv

// For SeisSol's point sources (Type = 42): its own file, written without
// the converter whose traps SeisSol users meet (a PLANE block read as no
// source, samples normalised read as 1 cm of slip).  Positions in the
// mesh's projection; mu, area and both slip directions as the rupture has
// them.
#include "binary/nrf_output.hpp"
#include "srf/srf_layout.hpp"

namespace exp_slipv {
namespace {
constexpr SrfLayout layout{.name = "nrf",
                           .file_name = "Exp_Rupture.nrf",
                           .reader = "SeisSol's Type = 42",
                           .rank = 5,
                           .version_2 = true,
                           .plane = false,
                           .provenance = false,
                           .block_per_segment = false,
                           .takes_across = true,
                           .across_problem = {},
                           .writer = write_nrf,
                           .kind = "NRF",
                           .needs_projection = true};
const bool registered = register_srf_layout(layout);
}  // namespace
}  // namespace exp_slipv

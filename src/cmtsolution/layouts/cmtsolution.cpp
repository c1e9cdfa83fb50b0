// For SPECFEM3D Cartesian and GLOBE with their built-in source time
// function: each source a Gaussian centred on its time shift.
#include "cmtsolution/point_source_layout.hpp"

namespace exp_slipv {
namespace {
constexpr PointSourceLayout layout{.name = "cmtsolution",
                                   .file_name = "Exp_Rupture_CMTSOLUTION",
                                   .reader = "SPECFEM3D, Gaussians",
                                   .rank = 1,
                                   .external_functions = false};
const bool registered = register_point_source_layout(layout);
}  // namespace
}  // namespace exp_slipv

// For SPECFEM3D Cartesian with USE_EXTERNAL_SOURCE_FILE: each source's own
// moment function in a file the block names.
#include "cmtsolution/point_source_layout.hpp"

namespace exp_slipv {
namespace {
constexpr PointSourceLayout layout{.name = "cmtsolution-stf",
                                   .file_name = "Exp_Rupture_CMTSOLUTION_STF",
                                   .reader = "SPECFEM3D Cartesian, external functions",
                                   .rank = 2,
                                   .external_functions = true};
const bool registered = register_point_source_layout(layout);
}  // namespace
}  // namespace exp_slipv

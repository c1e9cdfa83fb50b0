// For SW4's rupturehdf5 command: the content of the srf-sw4 layout (its
// segments in PLANE, every point in one POINTS, the u1 samples in SR1) in
// HDF5, as float32: smaller than the text, and read faster.
#include "binary/srf_hdf5_output.hpp"
#include "srf/srf_layout.hpp"

namespace exp_slipv {
namespace {
constexpr SrfLayout layout{.name = "srf-hdf5",
                           .file_name = "Exp_Rupture_sw4.h5",
                           .reader = "SW4's rupturehdf5",
                           .rank = 4,
                           .version_2 = true,
                           .plane = true,
                           .provenance = false,
                           .block_per_segment = false,
                           .takes_across = false,
                           .across_problem = "SW4's reader takes SLIP1 and its samples only: the slip across the rake (u2) would be lost",
                           .writer = write_srf_hdf5};
const bool registered = register_srf_layout(layout);
}  // namespace
}  // namespace exp_slipv

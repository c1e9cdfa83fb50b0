// The compound types of SW4's binary SRF: in memory, the records' own
// layout; in the file, the same members packed, in the format's order.
#pragma once

#include "binary/hdf5_calls.hpp"
#include "binary/srf_records.hpp"

namespace exp_slipv {

Handle plane_type();
Handle point_type();
// The same members without the gaps a struct may have: the file's type.
Handle packed(const Handle& memory);

}  // namespace exp_slipv

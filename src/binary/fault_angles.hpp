// Strike, dip and rake (degrees, Aki & Richards) back from the unit
// vectors of a point source, east-north-up: the normal, which points up
// out of the hanging wall's side, and the slip along the rake.
#pragma once

#include "binary/nrf_stream.hpp"

namespace exp_slipv {

struct FaultAngles {
    double strike_deg, dip_deg, rake_deg;
};

FaultAngles fault_angles(const NrfVector& normal, const NrfVector& along_rake);

}  // namespace exp_slipv

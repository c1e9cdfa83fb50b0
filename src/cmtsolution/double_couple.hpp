// A double couple's moment tensor from a fault plane's strike, dip and
// rake, in the Harvard convention of CMTSOLUTION files: r up, t south,
// p east.  The tensor is worked out in north, east, down (x, y, z), then
// Mrr = Mzz, Mtt = Mxx, Mpp = Myy, Mrt = Mxz, Mrp = -Myz, Mtp = -Mxy.
#pragma once

namespace exp_slipv {

struct HarvardTensor {
    double mrr = 0.0, mtt = 0.0, mpp = 0.0, mrt = 0.0, mrp = 0.0, mtp = 0.0;
};

// Angles in degrees; the tensor in the moment's unit.
HarvardTensor double_couple(double strike_deg, double dip_deg, double rake_deg, double moment);

// sin and cos of an angle in degrees, exact at whole multiples of 90
// degrees, where a product of a radian sine with pi's rounding would leave
// a tensor component of 1e-16 of the moment in place of 0.
double sin_degrees(double degrees);
double cos_degrees(double degrees);

}  // namespace exp_slipv

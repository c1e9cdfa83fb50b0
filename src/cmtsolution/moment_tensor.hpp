// What a moment tensor read from a list says: its scalar moment, how far
// it is from a double couple, and one of its nodal planes.  The tensor is
// taken to north, east, down (Aki & Richards' x, y, z) and split into its
// eigen axes there.
#pragma once

#include "cmtsolution/double_couple.hpp"

namespace exp_slipv {

// The six values of a list's tensor lines in the order they stand, read in
// the convention the file was written in.
enum class TensorConvention {
    harvard,  // Mrr, Mtt, Mpp, Mrt, Mrp, Mtp: r up, t south, p east
    ned,      // Mnn, Mee, Mdd, Mne, Mnd, Med under the same labels, as USGS's download writes them
};
HarvardTensor tensor_in_harvard(const HarvardTensor& as_written, TensorConvention convention);

// sqrt(sum of the nine components squared / 2): a double couple's M0.
double scalar_moment(const HarvardTensor& m);

struct NodalPlane {
    double strike_deg = 0.0;  // [0, 360)
    double dip_deg = 0.0;     // [0, 90]
    double rake_deg = 0.0;    // (-180, 180]
};

struct TensorAxes {
    double moment = 0.0;  // scalar_moment
    // The larger of the isotropic part and the middle deviatoric
    // eigenvalue, over the larger deviatoric one: 0 for a double couple,
    // 0.5 for a pure CLVD, 1 for a pure explosion.
    double departure = 0.0;
    // Of the two nodal planes of the tensor's double couple, the one of
    // smaller strike; all zero for a zero tensor.
    NodalPlane plane;
};
TensorAxes tensor_axes(const HarvardTensor& m);

}  // namespace exp_slipv

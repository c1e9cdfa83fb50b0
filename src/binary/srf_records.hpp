// SW4's binary SRF as records: a PLANE entry a segment and a POINTS entry a
// point, float32 and int32 as its reader takes them, each read from the
// decimal the text SRF holds (rounded once, to float32).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exp_slipv {

struct PlaneRecord {
    float elon, elat;
    int nstk, ndip;
    float len, wid, stk, dip, dtop, shyp, dhyp;
};

struct PointRecord {
    float lon, lat, dep, stk, dip, area, tinit, dt, vs, den, rake, slip1;
    int nt1;
    float slip2;
    int nt2;
    float slip3;
    int nt3;
};

// The head of a text SRF of version 2.0: its version, its PLANE block and
// its POINTS count, each value read as float32 or int32 as SW4's binary
// SRF holds it.  Text that is no such head throws std::runtime_error.
struct SrfTextHead {
    float version = 0.0f;
    std::vector<PlaneRecord> planes;
    long long point_count = 0;
};
SrfTextHead read_srf_head(std::string_view text);

}  // namespace exp_slipv

// SW4's binary SRF as records: a PLANE entry a segment and a POINTS entry a
// point, float32 and int32 as its reader takes them, each read from the
// decimal the text SRF holds (rounded once, to float32).
#pragma once

#include <cstdio>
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

// A text SRF of version 2.0 read from a stream a point at a time: its
// version and PLANE block first, then its points in order with their u1
// samples (u2 and u3 are passed over: SW4 reads u1 alone).  Text that is
// not such an SRF throws std::runtime_error.
class SrfTextRecords {
public:
    explicit SrfTextRecords(std::FILE* in);
    float version() const { return version_; }
    const std::vector<PlaneRecord>& planes() const { return planes_; }
    long long point_count() const { return point_count_; }
    // The next point and its samples; false after the last.
    bool next(PointRecord& point, std::vector<float>& samples);

private:
    std::string_view token();
    float real();
    int whole();
    bool refill();
    std::FILE* in_;
    // What has been read and not yet taken: tokens are found in place, and
    // one that straddles a refill is moved to the buffer's start first.
    std::vector<char> buffer_;
    std::size_t at_ = 0, end_ = 0;
    float version_ = 0.0f;
    std::vector<PlaneRecord> planes_;
    long long point_count_ = 0, points_left_ = 0;
};

}  // namespace exp_slipv

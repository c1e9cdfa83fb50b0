// SW4's binary SRF read with the HDF5 library, a piece of points at a
// time, after its layout is checked against what SW4's reader takes: the
// root attributes VERSION (a float) and PLANE (optional), the datasets
// POINTS and SR1 with exactly their members, order and sizes, and the NT1
// counts within SR1.  A file that is no such SRF throws std::runtime_error
// with what is wrong; a failure of the system throws Hdf5Failure.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "binary/hdf5_calls.hpp"
#include "binary/srf_records.hpp"

namespace exp_slipv {

class SrfHdf5Source {
public:
    explicit SrfHdf5Source(const std::string& path);
    ~SrfHdf5Source();
    float version() const { return version_; }
    const std::vector<PlaneRecord>& planes() const { return planes_; }
    std::size_t point_count() const { return point_count_; }
    std::size_t sample_count() const { return sample_count_; }
    // Points [first, first + count) and their u1 samples, in order.
    void read(std::size_t first, std::size_t count, std::vector<PointRecord>& points, std::vector<float>& samples);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    float version_ = 0.0f;
    std::vector<PlaneRecord> planes_;
    std::size_t point_count_ = 0, sample_count_ = 0, samples_read_ = 0;
};

}  // namespace exp_slipv

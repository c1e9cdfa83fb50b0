// SW4's binary SRF written with the HDF5 library, as its reader takes it:
//   root attribute VERSION (float32);
//   root attribute PLANE, a compound a segment: ELON ELAT (f4), NSTK NDIP
//     (i4), LEN WID STK DIP DTOP SHYP DHYP (f4);
//   dataset POINTS, a compound a point: LON LAT DEP STK DIP AREA TINIT DT VS
//     DEN RAKE SLIP1 (f4), NT1 (i4), SLIP2 (f4), NT2 (i4), SLIP3 (f4), NT3 (i4);
//   dataset SR1 (f4): every point's u1 samples, in the points' order.
// Both datasets are chunked and grow as points are added, so that memory
// stays bounded by what is added at a time; no times are stored, so that
// the same content gives the same bytes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "binary/hdf5_calls.hpp"
#include "binary/srf_records.hpp"

namespace exp_slipv {

class SrfHdf5Sink {
public:
    // Creates the file (emptying one there), with its version and planes;
    // point_count sizes the chunks of a small file.
    SrfHdf5Sink(const std::string& path, float version, const std::vector<PlaneRecord>& planes, std::size_t point_count);
    ~SrfHdf5Sink();
    void append(const std::vector<PointRecord>& points, const std::vector<float>& samples);
    // Writes out and closes the file; its failure counts.
    void close();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace exp_slipv

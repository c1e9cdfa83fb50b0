// SeisSol's point-source file (NRF) written with the netCDF library, as its
// reader takes it:
//   types Vector3 {double x, y, z}; Subfault {double tinit, timestep, mu,
//     area; Vector3 tan1, tan2, normal}; Subfault_units (their units' names);
//   dimensions source, sroffset (source + 1), direction (3), and sample1,
//     sample2, sample3, which grow as points are added;
//   Vector3 centres(source), m; Subfault subfaults(source);
//   uint sroffsets(sroffset, direction): point i's samples of component c
//     are sliprates{c}[sroffsets[i][c], sroffsets[i+1][c]);
//   double sliprates1(sample1), sliprates2(sample2), sliprates3(sample3), m/s.
// Every variable is chunked, so that memory stays bounded by what is added
// at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "binary/nrf_stream.hpp"

namespace exp_slipv {

class NrfSink {
public:
    NrfSink(const std::string& path, std::size_t point_count);
    ~NrfSink();
    // Points in order, each with its centre in mesh coordinates, and their
    // samples of each component, concatenated.
    void append(const std::vector<NrfVector>& centres, const std::vector<NrfSubfault>& subfaults,
                const std::vector<std::uint64_t>& counts, const std::vector<double> (&samples)[3]);
    // Writes the last offsets and closes the file; its failure counts.
    void close();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace exp_slipv

// SeisSol's point-source file (NRF) read with the netCDF library, a piece
// of points at a time, after its layout is checked against what SeisSol
// reads: the types Vector3 and Subfault with exactly their members, order
// and sizes; the dimensions and variables with their types and shapes; and
// offsets that start at 0, never fall and stay within the samples.  A file
// that is no such NRF throws std::runtime_error with what is wrong; a
// failure of the system throws Hdf5Failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "binary/nrf_stream.hpp"

namespace exp_slipv {

struct NrfPiece {
    std::vector<NrfVector> centres;
    std::vector<NrfSubfault> subfaults;
    // Each point's offsets, and the piece's last point's ends: count + 1 rows.
    std::vector<std::array<std::uint64_t, 3>> offsets;
    std::vector<double> samples[3];  // the piece's, from offsets.front()
};

class NrfSource {
public:
    explicit NrfSource(const std::string& path);
    ~NrfSource();
    std::size_t point_count() const { return point_count_; }
    // Points [first, first + count).
    void read(std::size_t first, std::size_t count, NrfPiece& piece);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    std::size_t point_count_ = 0;
};

}  // namespace exp_slipv

// A file's points cut into pieces of about a given size, each made by one
// thread and handed on whole: what a piece holds is bounded by its bytes,
// not by a count of points whose samples may be many.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace exp_slipv {

// What a point costs in the file: its record and each of its samples.
struct PointCost {
    double point_bytes = 0.0;
    double sample_bytes = 0.0;
};

struct PointPiece {
    std::size_t begin = 0, end = 0;  // the points [begin, end)
    std::size_t block_count = 0;     // > 0: a block of this many points begins here
};

struct PointPieces {
    std::vector<PointPiece> pieces;  // in the file's order
    double bytes = 0.0;              // all the points', roughly, for progress
};

// The points [0, n) in blocks ending at each of `block_ends` (the last is n),
// each block cut into pieces of about `piece_bytes`.  A block without points
// is a piece of its own.
PointPieces point_pieces(const std::vector<std::size_t>& block_ends, double piece_bytes, PointCost cost,
                         const std::function<std::size_t(std::size_t point)>& samples_of);

}  // namespace exp_slipv

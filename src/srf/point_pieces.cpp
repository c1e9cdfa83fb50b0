/*
 * Walks each block's points in order, adding up every point's record cost plus its samples' cost.
 * It closes a piece once that sum reaches piece_bytes or the block ends, so a piece never spans
 * two blocks. A block's first piece carries the block's size in block_count, and the pieces after
 * it carry 0.
 */
#include "srf/point_pieces.hpp"

namespace exp_slipv {

PointPieces point_pieces(const std::vector<std::size_t>& block_ends, double piece_bytes, PointCost cost,
                         const std::function<std::size_t(std::size_t point)>& samples_of) {
    PointPieces out;
    std::size_t block_begin = 0;
    for (const std::size_t block_end : block_ends) {
        PointPiece piece{block_begin, block_begin, block_end - block_begin};
        double bytes = 0.0;
        for (std::size_t i = block_begin; i < block_end; ++i) {
            const double point = cost.point_bytes + cost.sample_bytes * static_cast<double>(samples_of(i));
            bytes += point;
            out.bytes += point;
            if (bytes >= piece_bytes || i + 1 == block_end) {
                piece.end = i + 1;
                out.pieces.push_back(piece);
                piece = PointPiece{i + 1, i + 1, 0};
                bytes = 0.0;
            }
        }
        // An empty block runs no iteration above, so its single piece [b, b) is pushed here.
        if (block_begin == block_end) out.pieces.push_back(piece);
        block_begin = block_end;
    }
    return out;
}

}  // namespace exp_slipv

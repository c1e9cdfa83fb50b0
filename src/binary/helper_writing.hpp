// A binary file written by the helper: the run's other files are replaced
// with it when it is complete, and a helper that fails is reported as the
// program's own failure to write the file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "srf/point_pieces.hpp"

namespace exp_slipv {

// Starts `exp-slipv-binary VERB TEMPORARY ARGUMENTS...` for the file the
// unit replaces, hands it `head`, then the pieces' bytes in order, each
// made by make_piece on one of `threads` threads, and settles the unit.
void write_through_helper(int unit, const std::string& path, const std::string& verb,
                          const std::vector<std::string>& arguments, const std::string& head, const PointPieces& cut,
                          int threads, const std::function<void(const PointPiece&, std::string&)>& make_piece);

}  // namespace exp_slipv

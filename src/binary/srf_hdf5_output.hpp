// SW4's binary SRF, written by the helper (exp-slipv-binary) from the text
// of the same content: each value the text's, rounded to float32 (so that
// the two files never differ by more than that rounding).  The text is
// made a piece of points at a time on every core and handed to the helper
// in order, so that memory stays bounded by the pieces.
#pragma once

#include <string>

#include "srf/srf_text.hpp"

namespace exp_slipv {

// Writes the file on the unit, replacing `path` with the run's other files;
// a failure is a fatal I/O report naming the file.
void write_srf_hdf5(int unit, const std::string& path, const SrfContent& content, const SrfLayout& layout, int threads);

}  // namespace exp_slipv

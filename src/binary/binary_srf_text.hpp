// SW4's binary SRF, told by its content and read back as SRF text by the
// helper (exp-slipv-binary), so that the inspector reads it as it reads a
// text SRF: the same findings, verdicts, moment rate and points.
#pragma once

#include <string>
#include <string_view>

#include "srf/reading/text_chunks.hpp"

namespace exp_slipv {

// Whether a file's first bytes are an HDF5 file's (its signature at 0 or
// after a user block of 512, 1024 or 2048 bytes).
bool looks_like_hdf5(std::string_view head);

// The file's SRF text, each value the shortest decimal of its float32.  At
// its end, a helper that failed throws ModelError (line 0: the file is no
// such SRF, or the library failed on it) or ModelReadFailure (the system
// failed); a missing helper throws ModelReadFailure at once.
ReadBytes binary_srf_text(const std::string& path);

}  // namespace exp_slipv

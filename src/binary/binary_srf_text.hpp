// The binary source files, told by their content and read back as SRF text
// by the helper (exp-slipv-binary), so that the inspector reads them as it
// reads a text SRF: the same findings, verdicts, moment rate and points.
#pragma once

#include <string>
#include <string_view>

#include "srf/reading/text_chunks.hpp"

namespace exp_slipv {

// Whether a file's first bytes are an HDF5 file's (its signature at 0 or
// after a user block of 512, 1024 or 2048 bytes): SW4's binary SRF, or
// SeisSol's NRF (netCDF-4).
bool looks_like_hdf5(std::string_view head);

enum class BinaryKind { srf_hdf5, nrf };

// Which it is, by what it holds.  A file of neither kind, or one the
// library fails on, throws ModelError (line 0); the system's failure or a
// missing helper throws ModelReadFailure.
BinaryKind binary_kind(const std::string& path);

// The file's SRF text: each value the shortest decimal of its float32 (of
// its double, for an NRF, whose centres are placed on the earth from the
// mesh's projection `crs`).  At its end, a helper that failed throws
// ModelError (line 0: the file is no such file, or the library failed on
// it) or ModelReadFailure (the system failed); a missing helper throws
// ModelReadFailure at once.
ReadBytes binary_srf_text(const std::string& path, BinaryKind kind, const std::string& crs);

}  // namespace exp_slipv

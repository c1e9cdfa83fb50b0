// SW4's binary SRF: the content of its text SRF in an HDF5 file, each value
// the text's rounded to float32 (the text is made and read back, so that
// the two files never differ by more than that rounding):
//   root attribute VERSION (float32);
//   root attribute PLANE, a compound a segment: ELON ELAT (f4), NSTK NDIP
//     (i4), LEN WID STK DIP DTOP SHYP DHYP (f4);
//   dataset POINTS, a compound a point: LON LAT DEP STK DIP AREA TINIT DT VS
//     DEN RAKE SLIP1 (f4), NT1 (i4), SLIP2 (f4), NT2 (i4), SLIP3 (f4), NT3 (i4);
//   dataset SR1 (f4): every point's u1 samples, in the points' order.
// Both datasets are chunked and grow a piece of points at a time, so that
// memory stays bounded by the piece, not the file.
#pragma once

#include <string>

#include "srf/srf_text.hpp"

namespace exp_slipv {

// Writes the file on the unit, replacing `path` with the run's other files;
// a failure is a fatal I/O report naming the file.
void write_srf_hdf5(int unit, const std::string& path, const SrfContent& content, const SrfLayout& layout, int threads);

}  // namespace exp_slipv

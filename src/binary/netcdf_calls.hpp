// The netCDF library's calls as the helper makes them: each checked, a
// system's error thrown as Hdf5Failure (the helper reports both libraries'
// failures alike), any other as std::runtime_error in the library's words.
#pragma once

#include <netcdf.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "binary/hdf5_calls.hpp"

namespace exp_slipv {

inline bool file_error(int error) {
    switch (error) {
        case ENOSPC: case EDQUOT: case EFBIG: case EIO: case EROFS: case EACCES: case EPERM: case ENOMEM: case EISDIR:
            return true;
        default:
            return false;
    }
}

// `what` is the report's word for the call (open, read, write, close).
template <class Call>
void nc_checked(const char* what, Call call) {
    errno = 0;
    const int status = call();
    if (status == NC_NOERR) return;
    // A failure of the HDF5 layer beneath leaves the system's error in
    // errno; a positive status is the library's guess at one (it reports a
    // file it cannot create as EACCES whatever stopped it).  The library
    // also leaves errors of its own probing there (ENOENT, from looking for
    // its settings files): only the errors a file's reading or writing
    // gives are the system's failure.
    if (file_error(errno)) throw Hdf5Failure{errno, what};
    if (status > 0) throw Hdf5Failure{status, what};
    throw std::runtime_error(nc_strerror(status));
}

}  // namespace exp_slipv

// The helper's clock stands at the epoch.  The HDF5 library stamps the
// objects it creates (the netCDF library's groups and types among them)
// with the time of day, and the netCDF library offers no way to ask it not
// to; the files' bytes must be the same for the same content, so the
// clock the library asks is this one.  Nothing in the helper measures
// time.
#include <sys/time.h>

#include <ctime>

extern "C" {

time_t time(time_t* at) noexcept {
    if (at != nullptr) *at = 0;
    return 0;
}

int gettimeofday(struct timeval* at, void*) noexcept {
    *at = timeval{0, 0};  // the library always asks with a place for it
    return 0;
}

}

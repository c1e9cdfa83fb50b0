// exp-slipv's helper for the binary formats: the one program that links
// their libraries, run by exp-slipv as a child, so that exp-slipv itself
// starts without loading them and a library that fails on a file fails
// alone.
//
//   exp-slipv-binary write-srf-hdf5 PATH < SRF text
//
// Exits 0 when the file is complete; else 1, with one line on standard
// error: "<errno> <call>" for a failure of the system (errno 0: none
// known), or "text <what>" where the input is not what was promised.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "binary/srf_hdf5_sink.hpp"
#include "binary/srf_records.hpp"

namespace {

constexpr std::size_t points_per_write = 2048;

int write_srf_hdf5(const std::string& path) {
    using namespace exp_slipv;
    SrfTextRecords text(stdin);
    SrfHdf5Sink sink(path, text.version(), text.planes(), static_cast<std::size_t>(text.point_count()));
    std::vector<PointRecord> points;
    std::vector<float> samples, one;
    PointRecord point{};
    while (text.next(point, one)) {
        points.push_back(point);
        samples.insert(samples.end(), one.begin(), one.end());
        if (points.size() == points_per_write) {
            sink.append(points, samples);
            points.clear();
            samples.clear();
        }
    }
    sink.append(points, samples);
    sink.close();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "write-srf-hdf5") != 0) {
        std::fprintf(stderr, "text usage: write-srf-hdf5 PATH\n");
        return 2;
    }
    try {
        return write_srf_hdf5(argv[2]);
    } catch (const exp_slipv::Hdf5Failure& failure) {
        std::fprintf(stderr, "%d %s\n", failure.error, failure.call);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "text %s\n", error.what());
    }
    return 1;
}

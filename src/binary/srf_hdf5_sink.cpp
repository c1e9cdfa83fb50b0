#include "binary/srf_hdf5_sink.hpp"
#include "binary/srf_hdf5_types.hpp"

#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>


namespace exp_slipv {

namespace {

// The datasets grow by chunks of at most these many values (64 KiB of
// samples): a small file is not padded to a large chunk.
constexpr hsize_t points_per_chunk = 1024;
constexpr hsize_t samples_per_chunk = hsize_t{1} << 14;
// A chunk is written whole: a file of a few points takes chunks of about
// this many samples a point.
constexpr hsize_t chunk_samples_per_point = 64;

Handle growing_dataset(hid_t file, const char* name, hid_t type, hsize_t chunk) {
    const hsize_t none = 0, unlimited = H5S_UNLIMITED;
    Handle space = made("write", H5Sclose, [&] { return H5Screate_simple(1, &none, &unlimited); });
    Handle properties = made("write", H5Pclose, [] { return H5Pcreate(H5P_DATASET_CREATE); });
    checked("write", [&] { return H5Pset_chunk(*properties, 1, &chunk); });
    // No times in the file: the same run writes the same bytes.
    checked("write", [&] { return H5Pset_obj_track_times(*properties, false); });
    return made("write", H5Dclose,
                [&] { return H5Dcreate2(file, name, type, *space, H5P_DEFAULT, *properties, H5P_DEFAULT); });
}

void append(hid_t dataset, hid_t memory_type, const void* data, hsize_t count, hsize_t& size) {
    if (count == 0) return;
    const hsize_t grown = size + count;
    checked("write", [&] { return H5Dset_extent(dataset, &grown); });
    Handle file_space = made("write", H5Sclose, [&] { return H5Dget_space(dataset); });
    checked("write",
            [&] { return H5Sselect_hyperslab(*file_space, H5S_SELECT_SET, &size, nullptr, &count, nullptr); });
    Handle memory_space = made("write", H5Sclose, [&] { return H5Screate_simple(1, &count, nullptr); });
    checked("write", [&] { return H5Dwrite(dataset, memory_type, *memory_space, *file_space, H5P_DEFAULT, data); });
    size = grown;
}

}  // namespace

struct SrfHdf5Sink::Parts {
    Handle file;
    Handle point_memory;
    Handle points;
    Handle samples;
    hsize_t points_size = 0, samples_size = 0;
};

SrfHdf5Sink::SrfHdf5Sink(const std::string& path, float version, const std::vector<PlaneRecord>& planes,
                         std::size_t point_count) {
    // The library's failures are reported as the program's own, once.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    Handle access = made("write", H5Pclose, [] { return H5Pcreate(H5P_FILE_ACCESS); });
    // The file is the run's own until it is renamed: no lock is needed, and
    // some file systems refuse one.
    checked("write", [&] { return H5Pset_file_locking(*access, false, true); });
    Handle file = made("open", H5Fclose, [&] { return H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, *access); });
    {
        Handle scalar = made("write", H5Sclose, [] { return H5Screate(H5S_SCALAR); });
        Handle attribute = made("write", H5Aclose, [&] {
            return H5Acreate2(*file, "VERSION", H5T_NATIVE_FLOAT, *scalar, H5P_DEFAULT, H5P_DEFAULT);
        });
        checked("write", [&] { return H5Awrite(*attribute, H5T_NATIVE_FLOAT, &version); });
    }
    if (!planes.empty()) {
        const Handle memory = plane_type(), stored = packed(memory);
        const hsize_t count = planes.size();
        Handle space = made("write", H5Sclose, [&] { return H5Screate_simple(1, &count, nullptr); });
        Handle attribute = made("write", H5Aclose,
                                [&] { return H5Acreate2(*file, "PLANE", *stored, *space, H5P_DEFAULT, H5P_DEFAULT); });
        checked("write", [&] { return H5Awrite(*attribute, *memory, planes.data()); });
    }
    Handle point_memory = point_type();
    const Handle point_stored = packed(point_memory);
    Handle points = growing_dataset(*file, "POINTS", *point_stored, std::clamp<hsize_t>(point_count, 1, points_per_chunk));
    Handle samples = growing_dataset(*file, "SR1", H5T_NATIVE_FLOAT,
                                     std::clamp<hsize_t>(point_count * chunk_samples_per_point, 1, samples_per_chunk));
    parts_ = std::make_unique<Parts>(Parts{std::move(file), std::move(point_memory), std::move(points), std::move(samples)});
}

SrfHdf5Sink::~SrfHdf5Sink() = default;

void SrfHdf5Sink::append(const std::vector<PointRecord>& points, const std::vector<float>& samples) {
    exp_slipv::append(*parts_->points, *parts_->point_memory, points.data(), points.size(), parts_->points_size);
    exp_slipv::append(*parts_->samples, H5T_NATIVE_FLOAT, samples.data(), samples.size(), parts_->samples_size);
}

void SrfHdf5Sink::close() {
    parts_->points.close("write");
    parts_->samples.close("write");
    parts_->file.close("close");
}

}  // namespace exp_slipv

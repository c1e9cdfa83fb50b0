#include "binary/srf_hdf5_sink.hpp"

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

// Each call is made with errno cleared, so that the error a failure leaves
// is its own; `what` is the report's word for it (open, write, close).
template <class Call>
auto checked(const char* what, Call call) {
    errno = 0;
    const auto result = call();
    if (result < 0) throw Hdf5Failure{errno, what};
    return result;
}

// An identifier of the library, closed by its own call when dropped; the
// file is closed by close(), whose failure counts.
class Handle {
public:
    Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    Handle(Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&&) = delete;
    ~Handle() {
        if (id_ >= 0) close_(id_);
    }
    hid_t operator*() const { return id_; }
    void close(const char* what) {
        const hid_t id = id_;
        id_ = -1;
        checked(what, [&] { return close_(id); });
    }

private:
    hid_t id_;
    herr_t (*close_)(hid_t);
};

Handle made(const char* what, herr_t (*close)(hid_t), auto call) { return Handle(checked(what, call), close); }

Handle plane_type() {
    Handle type = made("write", H5Tclose, [] { return H5Tcreate(H5T_COMPOUND, sizeof(PlaneRecord)); });
    const auto member = [&](const char* name, std::size_t offset, hid_t kind) {
        checked("write", [&] { return H5Tinsert(*type, name, offset, kind); });
    };
    member("ELON", HOFFSET(PlaneRecord, elon), H5T_NATIVE_FLOAT);
    member("ELAT", HOFFSET(PlaneRecord, elat), H5T_NATIVE_FLOAT);
    member("NSTK", HOFFSET(PlaneRecord, nstk), H5T_NATIVE_INT);
    member("NDIP", HOFFSET(PlaneRecord, ndip), H5T_NATIVE_INT);
    member("LEN", HOFFSET(PlaneRecord, len), H5T_NATIVE_FLOAT);
    member("WID", HOFFSET(PlaneRecord, wid), H5T_NATIVE_FLOAT);
    member("STK", HOFFSET(PlaneRecord, stk), H5T_NATIVE_FLOAT);
    member("DIP", HOFFSET(PlaneRecord, dip), H5T_NATIVE_FLOAT);
    member("DTOP", HOFFSET(PlaneRecord, dtop), H5T_NATIVE_FLOAT);
    member("SHYP", HOFFSET(PlaneRecord, shyp), H5T_NATIVE_FLOAT);
    member("DHYP", HOFFSET(PlaneRecord, dhyp), H5T_NATIVE_FLOAT);
    return type;
}

Handle point_type() {
    Handle type = made("write", H5Tclose, [] { return H5Tcreate(H5T_COMPOUND, sizeof(PointRecord)); });
    const auto member = [&](const char* name, std::size_t offset, hid_t kind) {
        checked("write", [&] { return H5Tinsert(*type, name, offset, kind); });
    };
    member("LON", HOFFSET(PointRecord, lon), H5T_NATIVE_FLOAT);
    member("LAT", HOFFSET(PointRecord, lat), H5T_NATIVE_FLOAT);
    member("DEP", HOFFSET(PointRecord, dep), H5T_NATIVE_FLOAT);
    member("STK", HOFFSET(PointRecord, stk), H5T_NATIVE_FLOAT);
    member("DIP", HOFFSET(PointRecord, dip), H5T_NATIVE_FLOAT);
    member("AREA", HOFFSET(PointRecord, area), H5T_NATIVE_FLOAT);
    member("TINIT", HOFFSET(PointRecord, tinit), H5T_NATIVE_FLOAT);
    member("DT", HOFFSET(PointRecord, dt), H5T_NATIVE_FLOAT);
    member("VS", HOFFSET(PointRecord, vs), H5T_NATIVE_FLOAT);
    member("DEN", HOFFSET(PointRecord, den), H5T_NATIVE_FLOAT);
    member("RAKE", HOFFSET(PointRecord, rake), H5T_NATIVE_FLOAT);
    member("SLIP1", HOFFSET(PointRecord, slip1), H5T_NATIVE_FLOAT);
    member("NT1", HOFFSET(PointRecord, nt1), H5T_NATIVE_INT);
    member("SLIP2", HOFFSET(PointRecord, slip2), H5T_NATIVE_FLOAT);
    member("NT2", HOFFSET(PointRecord, nt2), H5T_NATIVE_INT);
    member("SLIP3", HOFFSET(PointRecord, slip3), H5T_NATIVE_FLOAT);
    member("NT3", HOFFSET(PointRecord, nt3), H5T_NATIVE_INT);
    return type;
}

// The same members without the gaps a struct may have: the file's type.
Handle packed(const Handle& memory) {
    Handle type = made("write", H5Tclose, [&] { return H5Tcopy(*memory); });
    checked("write", [&] { return H5Tpack(*type); });
    return type;
}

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
    Handle samples = growing_dataset(*file, "SR1", H5T_NATIVE_FLOAT, samples_per_chunk);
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

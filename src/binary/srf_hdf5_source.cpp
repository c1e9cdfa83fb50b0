/*
 * Opens an HDF5 file read-only and, in the constructor, checks for VERSION as one float, an
 * optional PLANE attribute, and POINTS and SR1 datasets whose types match what SW4's reader takes,
 * reading VERSION and the planes at once. read takes a range of points and then the SR1 samples
 * that belong to them: the points' NT1 counts, summed, say how many samples follow from where the
 * previous read stopped. samples_read_ advances with each call whatever first is, so samples match
 * their points only when ranges are read one after another from point 0.
 */
#include "binary/srf_hdf5_source.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "binary/srf_hdf5_types.hpp"

namespace exp_slipv {

namespace {

[[noreturn]] void not_srf(const std::string& what) { throw std::runtime_error(what); }

// A name from the file, fit for a report line: bytes that are not
// printable ASCII written as \xNN.
std::string shown(const char* name) {
    // A byte outside printable ASCII becomes four characters: byte 0x0a is written as \x0a.
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // A null name gives an empty string.
    for (const char* at = name; at && *at; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte >= 0x20 && byte < 0x7f) {
            out += static_cast<char>(byte);
        } else {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

// The stored type is a compound of exactly these members, in this order,
// each of 4 bytes: what SW4's reader takes.
void check_members(hid_t type, const char* where, std::span<const Member> members) {
    const std::size_t expected = members.size();
    if (H5Tget_class(type) != H5T_COMPOUND) not_srf(std::string(where) + " is not a compound");
    // The record size bounds each member's offset below.
    const std::size_t size = H5Tget_size(type);
    const int count = H5Tget_nmembers(type);
    if (count != static_cast<int>(expected))
        not_srf(std::string(where) + " has " + std::to_string(count) + " members, not " + std::to_string(expected));
    for (unsigned i = 0; i < expected; ++i) {
        char* name = H5Tget_member_name(type, i);
        const std::string got = shown(name);
        // The library's string is freed before any comparison can throw.
        H5free_memory(name);
        if (got != members[i].name)
            not_srf(std::string(where) + "'s member " + std::to_string(i + 1) + " is '" + got + "', not '" + members[i].name + "'");
        Handle member = made("read", H5Tclose, [&] { return H5Tget_member_type(type, i); });
        // Only class and size are checked: an integer's sign is not.
        if (H5Tget_class(*member) != (members[i].integer ? H5T_INTEGER : H5T_FLOAT) || H5Tget_size(*member) != 4)
            not_srf(std::string(where) + "'s " + members[i].name + " is not a 4-byte " +
                    (members[i].integer ? "integer" : "float"));
        // The library trusts the offsets a file states: one past the
        // record's end would have it read beyond its buffers.
        if (H5Tget_member_offset(type, i) + 4 > size)
            not_srf(std::string(where) + "'s " + members[i].name + " lies past the end of its record");
    }
}

// The length of a dataset or attribute of one dimension (a scalar is 1).
hsize_t length_of(hid_t space, const std::string& where) {
    // A scalar space counts as one value; any rank above 1 is refused.
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank == 0) return 1;
    if (rank != 1) not_srf(where + " has " + std::to_string(rank) + " dimensions, not 1");
    hsize_t length = 0;
    H5Sget_simple_extent_dims(space, &length, nullptr);
    return length;
}

// count 0 returns before any selection, so an empty range makes no library call.
void read_slab(hid_t dataset, hid_t memory_type, hsize_t first, hsize_t count, void* into) {
    if (count == 0) return;
    Handle file_space = made("read", H5Sclose, [&] { return H5Dget_space(dataset); });
    checked("read", [&] { return H5Sselect_hyperslab(*file_space, H5S_SELECT_SET, &first, nullptr, &count, nullptr); });
    Handle memory_space = made("read", H5Sclose, [&] { return H5Screate_simple(1, &count, nullptr); });
    checked("read", [&] { return H5Dread(dataset, memory_type, *memory_space, *file_space, H5P_DEFAULT, into); });
}

}  // namespace

struct SrfHdf5Source::Parts {
    Handle file;
    Handle points;
    Handle samples;
    Handle point_memory;
};

SrfHdf5Source::SrfHdf5Source(const std::string& path) {
    // The library's automatic error printing is off, so failures are reported once, by the
    // program.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    Handle access = made("open", H5Pclose, [] { return H5Pcreate(H5P_FILE_ACCESS); });
    // Locking is off, and a file system that has locking disabled is not an error.
    checked("open", [&] { return H5Pset_file_locking(*access, false, true); });
    // A negative result, the library's error, is treated as not HDF5 too.
    if (H5Fis_hdf5(path.c_str()) <= 0) not_srf("not an HDF5 file");
    Handle file = made("open", H5Fclose, [&] { return H5Fopen(path.c_str(), H5F_ACC_RDONLY, *access); });

    if (H5Aexists(*file, "VERSION") <= 0) not_srf("no VERSION attribute");
    {
        Handle attribute = made("read", H5Aclose, [&] { return H5Aopen(*file, "VERSION", H5P_DEFAULT); });
        Handle type = made("read", H5Tclose, [&] { return H5Aget_type(*attribute); });
        Handle space = made("read", H5Sclose, [&] { return H5Aget_space(*attribute); });
        // The stored float may have any size; H5Aread converts it to native float.
        if (H5Tget_class(*type) != H5T_FLOAT || length_of(*space, "VERSION") != 1) not_srf("VERSION is not one float");
        checked("read", [&] { return H5Aread(*attribute, H5T_NATIVE_FLOAT, &version_); });
    }
    // PLANE is optional; without it planes_ stays empty.
    if (H5Aexists(*file, "PLANE") > 0) {
        Handle attribute = made("read", H5Aclose, [&] { return H5Aopen(*file, "PLANE", H5P_DEFAULT); });
        Handle type = made("read", H5Tclose, [&] { return H5Aget_type(*attribute); });
        check_members(*type, "PLANE", plane_members());
        Handle space = made("read", H5Sclose, [&] { return H5Aget_space(*attribute); });
        // planes_ is sized before the read so the library writes into storage of its length.
        planes_.resize(length_of(*space, "PLANE"));
        const Handle memory = plane_type();
        checked("read", [&] { return H5Aread(*attribute, *memory, planes_.data()); });
    }
    // Existence is checked first, so a missing dataset is named rather than reported as a failed
    // open.
    for (const char* name : {"POINTS", "SR1"})
        if (H5Lexists(*file, name, H5P_DEFAULT) <= 0) not_srf(std::string("no ") + name + " dataset");
    Handle points = made("read", H5Dclose, [&] { return H5Dopen2(*file, "POINTS", H5P_DEFAULT); });
    Handle samples = made("read", H5Dclose, [&] { return H5Dopen2(*file, "SR1", H5P_DEFAULT); });
    {
        Handle type = made("read", H5Tclose, [&] { return H5Dget_type(*points); });
        check_members(*type, "POINTS", point_members());
        Handle space = made("read", H5Sclose, [&] { return H5Dget_space(*points); });
        point_count_ = length_of(*space, "POINTS");
    }
    {
        Handle type = made("read", H5Tclose, [&] { return H5Dget_type(*samples); });
        if (H5Tget_class(*type) != H5T_FLOAT || H5Tget_size(*type) != 4) not_srf("SR1 is not of 4-byte floats");
        Handle space = made("read", H5Sclose, [&] { return H5Dget_space(*samples); });
        sample_count_ = length_of(*space, "SR1");
    }
    // The in-memory point type, kept for every read.
    Handle point_memory = point_type();
    parts_ = std::make_unique<Parts>(Parts{std::move(file), std::move(points), std::move(samples), std::move(point_memory)});
}

SrfHdf5Source::~SrfHdf5Source() = default;

void SrfHdf5Source::read(std::size_t first, std::size_t count, std::vector<PointRecord>& points, std::vector<float>& samples) {
    points.resize(count);
    read_slab(*parts_->points, *parts_->point_memory, first, count, points.data());
    std::size_t wanted = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const PointRecord& p = points[i];
        // Points are numbered from 1 in reports; negative counts are refused before any is added.
        if (p.nt1 < 0 || p.nt2 < 0 || p.nt3 < 0) not_srf("point " + std::to_string(first + i + 1) + " has a negative sample count");
        // Only NT1 is summed, since SR1 holds the u1 samples alone.
        wanted += static_cast<std::size_t>(p.nt1);
        // Checked point by point: with 900 samples read of 1000, NT1 counts 60 then 50 reach 1010
        // on the second point, which is refused.
        if (samples_read_ + wanted > sample_count_)
            not_srf("point " + std::to_string(first + i + 1) + "'s NT1 samples run past the " + std::to_string(sample_count_) +
                    " of SR1");
    }
    samples.resize(wanted);
    read_slab(*parts_->samples, H5T_NATIVE_FLOAT, samples_read_, wanted, samples.data());
    // The next call's samples start right after these.
    samples_read_ += wanted;
}

}  // namespace exp_slipv

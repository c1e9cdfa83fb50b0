/*
 * Writes the NRF file itself with netCDF-4, using compound types for a vector, a subfault and the
 * subfaults' unit names. It defines a source dimension of one entry per point, an offsets table
 * with one row more than there are points, and three unlimited sample dimensions, one per
 * component. The constructor defines all of it and leaves define mode. append writes consecutive
 * batches of points, tracking in Parts how far each component's samples reach, and close writes
 * the offsets' closing row and closes the file. Calls must come in that order, with exactly the
 * promised number of points written before close.
 */
#include "binary/nrf_sink.hpp"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <stdexcept>

#include "binary/netcdf_calls.hpp"

namespace exp_slipv {

namespace {

constexpr int directions = 3;
// Chunks of at most these many points and samples (128 KiB of samples): a
// small file is not padded to a large chunk.
constexpr std::size_t points_per_chunk = 1024;
// 16384 doubles, the 128 KiB above.
constexpr std::size_t samples_per_chunk = std::size_t{1} << 14;
// A chunk is written whole: a file of a few points takes chunks of about
// this many samples a point.
constexpr std::size_t chunk_samples_per_point = 64;
constexpr std::size_t chunk_cache_bytes = std::size_t{1} << 20;
constexpr std::size_t chunk_cache_slots = 521;  // a prime, as the library asks
// SeisSol's offsets are 32-bit.
constexpr std::uint64_t most_samples = std::numeric_limits<unsigned>::max();

// The units of the Subfault members, as the file's attribute holds them:
// strings of fixed room, which every netCDF reader takes in a compound
// (variable-length strings there defeat some).
constexpr int unit_room = 8;
using UnitName = char[unit_room];
// Seven fixed-width names in Subfault's member order; "pascal" and its terminator take 7 of the 8
// bytes, and shorter names are zero-filled.
struct SubfaultUnits {
    UnitName tinit;
    UnitName timestep;
    UnitName mu;
    UnitName area;
    UnitName tan1;
    UnitName tan2;
    UnitName normal;
};
constexpr SubfaultUnits subfault_units{"s", "s", "pascal", "m^2", "m", "m", "m"};

// x, y and z sit at NrfVector's own offsets, so the struct's memory can be written as it is.
nc_type vector_type(int file) {
    nc_type type = 0;
    nc_checked("write", [&] { return nc_def_compound(file, sizeof(NrfVector), "Vector3", &type); });
    nc_checked("write", [&] { return nc_insert_compound(file, type, "x", offsetof(NrfVector, x), NC_DOUBLE); });
    nc_checked("write", [&] { return nc_insert_compound(file, type, "y", offsetof(NrfVector, y), NC_DOUBLE); });
    nc_checked("write", [&] { return nc_insert_compound(file, type, "z", offsetof(NrfVector, z), NC_DOUBLE); });
    return type;
}

// Mirrors NrfSubfault's layout by offsetof, so a vector of NrfSubfault goes to nc_put_vara
// unconverted; the last three members use the Vector3 type.
nc_type subfault_type(int file, nc_type vector) {
    nc_type type = 0;
    nc_checked("write", [&] { return nc_def_compound(file, sizeof(NrfSubfault), "Subfault", &type); });
    const auto member = [&](const char* name, std::size_t offset, nc_type of) {
        nc_checked("write", [&] { return nc_insert_compound(file, type, name, offset, of); });
    };
    member("tinit", offsetof(NrfSubfault, tinit), NC_DOUBLE);
    member("timestep", offsetof(NrfSubfault, timestep), NC_DOUBLE);
    member("mu", offsetof(NrfSubfault, mu), NC_DOUBLE);
    member("area", offsetof(NrfSubfault, area), NC_DOUBLE);
    member("tan1", offsetof(NrfSubfault, tan1), vector);
    member("tan2", offsetof(NrfSubfault, tan2), vector);
    member("normal", offsetof(NrfSubfault, normal), vector);
    return type;
}

nc_type units_type(int file) {
    nc_type type = 0;
    nc_checked("write", [&] { return nc_def_compound(file, sizeof(SubfaultUnits), "Subfault_units", &type); });
    const auto member = [&](const char* name, std::size_t offset) {
        // Each member is an array of 8 characters, not a string.
        nc_checked("write", [&] { return nc_insert_array_compound(file, type, name, offset, NC_CHAR, 1, &unit_room); });
    };
    member("tinit", offsetof(SubfaultUnits, tinit));
    member("timestep", offsetof(SubfaultUnits, timestep));
    member("mu", offsetof(SubfaultUnits, mu));
    member("area", offsetof(SubfaultUnits, area));
    member("tan1", offsetof(SubfaultUnits, tan1));
    member("tan2", offsetof(SubfaultUnits, tan2));
    member("normal", offsetof(SubfaultUnits, normal));
    return type;
}

// Defines a variable over the given dimensions with one chunk size per dimension, in the same
// order, and gives it a small cache.
int chunked_variable(int file, const char* name, nc_type type, std::initializer_list<int> dimensions,
                     std::initializer_list<std::size_t> chunk) {
    int variable = 0;
    const std::vector<int> ids(dimensions);
    nc_checked("write", [&] { return nc_def_var(file, name, type, static_cast<int>(ids.size()), ids.data(), &variable); });
    const std::vector<std::size_t> sizes(chunk);
    nc_checked("write", [&] { return nc_def_var_chunking(file, variable, NC_CHUNKED, sizes.data()); });
    // Each variable is written in order, a chunk after the other: a small
    // cache holds the chunk being filled (the library's default is tens of
    // megabytes a variable).
    nc_checked("write", [&] { return nc_set_var_chunk_cache(file, variable, chunk_cache_bytes, chunk_cache_slots, 0.75f); });
    return variable;
}

void units(int file, int variable, const char* text) {
    // The length excludes the terminating null.
    nc_checked("write", [&] { return nc_put_att_text(file, variable, "units", std::char_traits<char>::length(text), text); });
}

}  // namespace

// Kept behind a pointer: the file and variable ids, whether the file still needs closing, the
// promised and written point counts, and each component's running sample total.
struct NrfSink::Parts {
    int file = -1;
    bool open = false;
    std::size_t point_count = 0;
    int centres = 0, subfaults = 0, offsets = 0, rates[directions] = {};
    std::size_t points_written = 0;
    std::array<std::uint64_t, directions> next_offset{};  // samples of each component so far
};

NrfSink::NrfSink(const std::string& path, std::size_t point_count) : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.point_count = point_count;
    // NC_CLOBBER replaces any file already at the path.
    nc_checked("open", [&] { return nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &p.file); });
    // Set only after nc_create succeeds, so the destructor closes only a file that was created.
    p.open = true;
    const int file = p.file;
    const nc_type vector = vector_type(file);
    const nc_type subfault = subfault_type(file, vector);
    const nc_type unit_names = units_type(file);
    int source = 0, sroffset = 0, direction = 0, sample[directions] = {};
    nc_checked("write", [&] { return nc_def_dim(file, "source", point_count, &source); });
    // One row more than points: row N holds each component's total, so point i's samples of
    // component c run from row i's value up to row i + 1's.
    nc_checked("write", [&] { return nc_def_dim(file, "sroffset", point_count + 1, &sroffset); });
    nc_checked("write", [&] { return nc_def_dim(file, "direction", directions, &direction); });
    for (int c = 0; c < directions; ++c) {
        const std::string name = "sample" + std::to_string(c + 1);
        nc_checked("write", [&] { return nc_def_dim(file, name.c_str(), NC_UNLIMITED, &sample[c]); });
    }
    // At least 1, so zero points still give a valid chunk size; at most 1024.
    const std::size_t point_chunk = std::clamp<std::size_t>(point_count, 1, points_per_chunk);
    p.centres = chunked_variable(file, "centres", vector, {source}, {point_chunk});
    units(file, p.centres, "m");
    p.subfaults = chunked_variable(file, "subfaults", subfault, {source}, {point_chunk});
    nc_checked("write", [&] { return nc_put_att(file, p.subfaults, "units", unit_names, 1, &subfault_units); });
    p.offsets = chunked_variable(file, "sroffsets", NC_UINT, {sroffset, direction},
                                 {std::min(point_count + 1, points_per_chunk), directions});
    for (int c = 0; c < directions; ++c) {
        const std::string name = "sliprates" + std::to_string(c + 1);
        // Example: 10 points give sample chunks of 640, while 1000 points would give 64000, cut to
        // 16384.
        p.rates[c] = chunked_variable(file, name.c_str(), NC_DOUBLE, {sample[c]},
                                       {std::clamp<std::size_t>(point_count * chunk_samples_per_point, 1, samples_per_chunk)});
        units(file, p.rates[c], "m/s");
    }
    // Leaving define mode is needed before append can write data.
    nc_checked("write", [&] { return nc_enddef(file); });
}

// Closes a file that close() never reached, such as after a call threw.
NrfSink::~NrfSink() {
    if (parts_->open) nc_close(parts_->file);
}

void NrfSink::append(const std::vector<NrfVector>& centres, const std::vector<NrfSubfault>& subfaults,
                     const std::vector<std::uint64_t>& counts, const std::vector<double> (&samples)[3]) {
    Parts& p = *parts_;
    const std::size_t n = centres.size();
    if (n == 0) return;
    // Batches fill the source dimension in order; a batch going past the promised count is refused
    // before anything of it is written.
    if (p.points_written + n > p.point_count) throw std::runtime_error("more points than the count given");
    const std::size_t start = p.points_written;
    nc_checked("write", [&] { return nc_put_vara(p.file, p.centres, &start, &n, centres.data()); });
    nc_checked("write", [&] { return nc_put_vara(p.file, p.subfaults, &start, &n, subfaults.data()); });
    // Each point's first offsets; the offsets after the last come at close().
    std::vector<unsigned> offsets(n * directions);
    // counts holds three entries per point, point by point, and samples[c] holds this batch's
    // samples of component c back to back.
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < directions; ++c) {
            // Example: a component standing at 100, with counts 30 and 20, gives offsets 100 and
            // 130 and moves on to 150.
            offsets[i * directions + c] = static_cast<unsigned>(p.next_offset[c]);
            p.next_offset[c] += counts[i * directions + c];
            // Totals beyond the unsigned range that the offsets are stored in are refused.
            if (p.next_offset[c] > most_samples) throw std::runtime_error("more samples than SeisSol's 32-bit offsets count");
        }
    const std::size_t offset_start[2] = {start, 0}, offset_count[2] = {n, directions};
    nc_checked("write", [&] { return nc_put_vara_uint(p.file, p.offsets, offset_start, offset_count, offsets.data()); });
    for (int c = 0; c < directions; ++c) {
        // The batch's samples end where the running total now stands, so from 150 with 50 samples
        // they start at 100; this holds only where samples[c] has exactly the counts' sum.
        const std::size_t first = p.next_offset[c] - samples[c].size(), count = samples[c].size();
        // A component with no samples in the batch is skipped, leaving its unlimited dimension as
        // it is.
        if (count > 0)
            nc_checked("write", [&] { return nc_put_vara_double(p.file, p.rates[c], &first, &count, samples[c].data()); });
    }
    p.points_written += n;
}

void NrfSink::close() {
    Parts& p = *parts_;
    // A file short of points is refused before its offsets are closed.
    if (p.points_written != p.point_count) throw std::runtime_error("fewer points than the count given");
    unsigned last[directions];
    for (int c = 0; c < directions; ++c) last[c] = static_cast<unsigned>(p.next_offset[c]);
    const std::size_t start[2] = {p.point_count, 0}, count[2] = {1, directions};
    nc_checked("write", [&] { return nc_put_vara_uint(p.file, p.offsets, start, count, last); });
    // Cleared before nc_close, so the destructor does not close the file again even where nc_close
    // fails.
    p.open = false;
    nc_checked("close", [&] { return nc_close(p.file); });
}

}  // namespace exp_slipv

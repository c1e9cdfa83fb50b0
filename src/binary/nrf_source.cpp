/*
 * Opens a netCDF-4 file read-only and, in the constructor, checks its dimensions, variables and
 * compound types against the layout the point reader expects before any data is read, keeping the
 * variable ids and each component's sample length in Parts. read then fetches a range of points:
 * their centres and subfaults, count + 1 rows of offsets, and each component's samples between the
 * first and last of those rows. Offsets are checked as they arrive, so a piece never asks for
 * samples beyond a sample dimension's length. Layout problems throw std::runtime_error through
 * not_nrf; library calls are wrapped in nc_checked.
 */
#include "binary/nrf_source.hpp"

#include <netcdf.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "binary/netcdf_calls.hpp"

namespace exp_slipv {

namespace {

// The component count: the second dimension of sroffsets, and the number of sliprates variables
// and sample dimensions.
constexpr int directions = 3;

// One expected compound member: its name, its byte offset in this program's struct, and whether
// its type is the vector compound rather than a double.
struct Member {
    const char* name;
    std::size_t offset;
    bool vector;  // a Vector3, else a double
};

// The order of these entries is the order check_compound requires of the file's members.
constexpr Member vector_members[] = {{"x", offsetof(NrfVector, x), false},
                                     {"y", offsetof(NrfVector, y), false},
                                     {"z", offsetof(NrfVector, z), false}};
// The last three members must have the very compound type that centres uses, which the constructor
// passes in as `vector`.
constexpr Member subfault_members[] = {{"tinit", offsetof(NrfSubfault, tinit), false},
                                       {"timestep", offsetof(NrfSubfault, timestep), false},
                                       {"mu", offsetof(NrfSubfault, mu), false},
                                       {"area", offsetof(NrfSubfault, area), false},
                                       {"tan1", offsetof(NrfSubfault, tan1), true},
                                       {"tan2", offsetof(NrfSubfault, tan2), true},
                                       {"normal", offsetof(NrfSubfault, normal), true}};

// Every layout problem is reported as std::runtime_error carrying only this text.
[[noreturn]] void not_nrf(const std::string& what) { throw std::runtime_error(what); }

// A missing dimension is a layout error; a failure reading the length of one that exists goes
// through nc_checked instead.
std::size_t dimension(int file, const char* name) {
    int id = 0;
    if (nc_inq_dimid(file, name, &id) != NC_NOERR) not_nrf(std::string("no dimension '") + name + "'");
    std::size_t length = 0;
    nc_checked("read", [&] { return nc_inq_dimlen(file, id, &length); });
    return length;
}

// A variable of these dimensions; its type.
int variable(int file, const char* name, std::initializer_list<const char*> dimensions, nc_type& type) {
    int id = 0;
    if (nc_inq_varid(file, name, &id) != NC_NOERR) not_nrf(std::string("no variable '") + name + "'");
    int count = 0;
    nc_checked("read", [&] { return nc_inq_varndims(file, id, &count); });
    // The rank is compared first, so the name loop below reads only as many dimension ids as there
    // are.
    if (count != static_cast<int>(dimensions.size())) not_nrf(std::string("'") + name + "' has other dimensions than SeisSol reads");
    int ids[NC_MAX_VAR_DIMS];
    nc_checked("read", [&] { return nc_inq_vardimid(file, id, ids); });
    // k advances inside the lambda, so the names are compared in the listed order: sroffsets must
    // be (sroffset, direction), not the reverse.
    int k = 0;
    for (const char* want : dimensions) {
        char got[NC_MAX_NAME + 1] = {};
        nc_checked("read", [&] { return nc_inq_dimname(file, ids[k++], got); });
        if (std::string(got) != want) not_nrf(std::string("'") + name + "' has other dimensions than SeisSol reads");
    }
    // The type goes back to the caller, which decides what it must be.
    nc_checked("read", [&] { return nc_inq_vartype(file, id, &type); });
    return id;
}

// A compound of exactly these members, at the offsets this program reads
// them at, in a record of this size: a file that declares others would
// have the library write past the program's records.
template <std::size_t N>
void check_compound(int file, nc_type type, const char* name, std::size_t size, const Member (&members)[N], nc_type vector) {
    const std::string what = std::string("its ") + name + " type";
    int kind = 0;
    // User-defined types have ids above NC_MAX_ATOMIC_TYPE, so an atomic type is refused before
    // the library is asked about it as a user type.
    if (type <= NC_MAX_ATOMIC_TYPE) not_nrf(what + " is not a compound");
    nc_checked("read", [&] { return nc_inq_user_type(file, type, nullptr, nullptr, nullptr, nullptr, &kind); });
    std::size_t got_size = 0, fields = 0;
    if (kind != NC_COMPOUND) not_nrf(what + " is not a compound");
    nc_checked("read", [&] { return nc_inq_compound(file, type, nullptr, &got_size, &fields); });
    // Both the record size and the member count must match: Subfault is 4 doubles plus 3 Vector3
    // of 3 doubles, 13 × 8 = 104 bytes, with 7 members.
    if (got_size != size || fields != N) not_nrf(what + " has other members than SeisSol reads");
    for (std::size_t k = 0; k < N; ++k) {
        char field_name[NC_MAX_NAME + 1] = {};
        std::size_t offset = 0;
        nc_type field_type = 0;
        int rank = 0;
        nc_checked("read", [&] {
            return nc_inq_compound_field(file, type, static_cast<int>(k), field_name, &offset, &field_type, &rank, nullptr);
        });
        // For centres `vector` is 0, but no entry of vector_members is a vector, so 0 is never
        // compared; for subfaults tan1, tan2 and normal must be the same type id as centres'.
        const bool type_ok = members[k].vector ? field_type == vector : field_type == NC_DOUBLE;
        if (std::string(field_name) != members[k].name || offset != members[k].offset || !type_ok || rank != 0)
            not_nrf(what + "'s member " + std::to_string(k + 1) + " is not " + members[k].name + " as SeisSol reads it");
    }
}

}  // namespace

// file stays -1 until nc_open succeeds, so the destructor closes only an opened file; rates and
// samples are indexed by component.
struct NrfSource::Parts {
    int file = -1;
    int centres = 0, subfaults = 0, offsets = 0, rates[directions] = {};
    std::size_t samples[directions] = {};
    ~Parts() {
        if (file >= 0) nc_close(file);
    }
};

// parts_ is built before any check, so a throw from the constructor still destroys Parts and
// closes the file.
NrfSource::NrfSource(const std::string& path) : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    nc_checked("open", [&] { return nc_open(path.c_str(), NC_NOWRITE, &p.file); });
    int format = 0;
    nc_checked("read", [&] { return nc_inq_format(p.file, &format); });
    if (format != NC_FORMAT_NETCDF4) not_nrf("a netCDF file of another kind than netCDF-4, which SeisSol's NRF is");
    point_count_ = dimension(p.file, "source");
    // One offset row more than points: 10 points give 11 rows, the 11th ending point 9's samples.
    if (dimension(p.file, "sroffset") != point_count_ + 1) not_nrf("dimension 'sroffset' is not 'source' + 1");
    if (dimension(p.file, "direction") != directions) not_nrf("dimension 'direction' is not 3");
    nc_type centres_type = 0, subfaults_type = 0, offsets_type = 0;
    p.centres = variable(p.file, "centres", {"source"}, centres_type);
    check_compound(p.file, centres_type, "centres", sizeof(NrfVector), vector_members, 0);
    p.subfaults = variable(p.file, "subfaults", {"source"}, subfaults_type);
    check_compound(p.file, subfaults_type, "subfaults", sizeof(NrfSubfault), subfault_members, centres_type);
    p.offsets = variable(p.file, "sroffsets", {"sroffset", "direction"}, offsets_type);
    if (offsets_type != NC_UINT) not_nrf("'sroffsets' is not of unsigned 32-bit integers");
    for (int c = 0; c < directions; ++c) {
        const std::string rates = "sliprates" + std::to_string(c + 1), samples = "sample" + std::to_string(c + 1);
        p.samples[c] = dimension(p.file, samples.c_str());
        nc_type type = 0;
        p.rates[c] = variable(p.file, rates.c_str(), {samples.c_str()}, type);
        if (type != NC_DOUBLE) not_nrf("'" + rates + "' is not of doubles");
    }
}

NrfSource::~NrfSource() = default;

// The range is handed to the library as given; the offsets read here are checked, the centres and
// subfaults are not.
void NrfSource::read(std::size_t first, std::size_t count, NrfPiece& piece) {
    Parts& p = *parts_;
    piece.centres.resize(count);
    piece.subfaults.resize(count);
    // count 0 reads no compounds but still one offsets row: read(5, 0) gives offsets row 5 and
    // empty sample vectors.
    if (count > 0) {
        nc_checked("read", [&] { return nc_get_vara(p.file, p.centres, &first, &count, piece.centres.data()); });
        nc_checked("read", [&] { return nc_get_vara(p.file, p.subfaults, &first, &count, piece.subfaults.data()); });
    }
    // The rows arrive row-major: point i's component c is at i * 3 + c.
    std::vector<unsigned> rows((count + 1) * directions);
    const std::size_t start[2] = {first, 0}, size[2] = {count + 1, directions};
    nc_checked("read", [&] { return nc_get_vara_uint(p.file, p.offsets, start, size, rows.data()); });
    piece.offsets.resize(count + 1);
    for (std::size_t i = 0; i <= count; ++i)
        for (int c = 0; c < directions; ++c) {
            const std::uint64_t at = rows[i * directions + c];
            // Only the file's row 0 must be all zeros; later pieces start wherever their first row
            // says.
            if (first + i == 0 && at != 0) not_nrf("the first point's offsets are not 0");
            // Each row is compared with the row before it within this piece.
            if (i > 0 && at < piece.offsets[i - 1][c]) not_nrf("point " + std::to_string(first + i) + "'s offsets fall");
            // Equal to the dimension's length is allowed: that end covers the last sample.
            if (at > p.samples[c]) not_nrf("point " + std::to_string(first + i) + "'s offsets pass the samples' end");
            piece.offsets[i][c] = at;
        }
    for (int c = 0; c < directions; ++c) {
        // With front 100 and back 160, samples 100 to 159 are read, 60 values, and
        // piece.samples[c][0] is file sample 100.
        const std::size_t from = piece.offsets.front()[c], n = piece.offsets.back()[c] - from;
        piece.samples[c].resize(n);
        if (n > 0) nc_checked("read", [&] { return nc_get_vara_double(p.file, p.rates[c], &from, &n, piece.samples[c].data()); });
    }
}

}  // namespace exp_slipv

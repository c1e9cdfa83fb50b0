/*
 * Writes the SRF model as an HDF5 file. Every value goes through the same text that the SRF text
 * writer produces. Worker calls of append_points format the subfaults in pieces of 2048. Each
 * piece is parsed back by Tokens into PointRecord structs and u1 samples, which are appended in
 * piece order to the growing POINTS and SR1 datasets. The head text gives the VERSION attribute
 * and, when the layout has one, the PLANE compound attribute. Every library call goes through
 * checked, which throws Hdf5Failure on a negative result; write_srf_hdf5 catches it and reports it
 * through textio's replacement file.
 */
#include "srf/hdf5/srf_hdf5.hpp"

#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "parallel/parallel.hpp"
#include "parallel/progress.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

namespace {

// Points formatted a piece at a time, on every core, and stored in order.
constexpr std::size_t points_per_piece = 2048;
// The datasets grow by chunks of at most these many values (64 KiB of
// samples): a small file is not padded to a large chunk.
constexpr hsize_t points_per_chunk = 1024;
constexpr hsize_t samples_per_chunk = hsize_t{1} << 14;

// Fields follow the PLANE block's token order; plane_type tells the library their in-memory
// offsets.
struct PlaneRecord {
    float elon, elat;
    int nstk, ndip;
    float len, wid, stk, dip, dtop, shyp, dhyp;
};

// Fields follow a point header's token order. vs and den stay 0 for a version-1 text because
// read_points value-initialises each record.
struct PointRecord {
    float lon, lat, dep, stk, dip, area, tinit, dt, vs, den, rake, slip1;
    int nt1;
    float slip2;
    int nt2;
    float slip3;
    int nt3;
};

// A failed call of the library, with the system's error it left (0: none).
struct Hdf5Failure {
    int error;
    const char* call;
};

// Each call is made with errno cleared, so that the error a failure leaves
// is its own; `what` is the report's word for it (open, write, close).
template <class Call>
auto checked(const char* what, Call call) {
    errno = 0;
    const auto result = call();
    // Negative identifiers and statuses are the library's failure results; the result is returned,
    // so made can wrap a created identifier.
    if (result < 0) throw Hdf5Failure{errno, what};
    return result;
}

// An identifier of the library, closed by its own call when dropped; the
// file is closed by close(), whose failure counts.
class Handle {
public:
    Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    // The moved-from handle is left at -1 so that its destructor closes nothing.
    Handle(Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&&) = delete;
    ~Handle() {
        if (id_ >= 0) close_(id_);
    }
    hid_t operator*() const { return id_; }
    void close(const char* what) {
        // The id is cleared before the call, so that a failing close that throws is not repeated
        // by the destructor.
        const hid_t id = id_;
        id_ = -1;
        checked(what, [&] { return close_(id); });
    }

private:
    hid_t id_;
    herr_t (*close_)(hid_t);
};

// checked throws before a Handle exists, so a failed creation is never closed.
Handle made(const char* what, herr_t (*close)(hid_t), auto call) { return Handle(checked(what, call), close); }

// The text's values in order, each read as the format's reader reads it.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    std::string_view next() {
        // Only spaces and newlines separate tokens, as append_points writes them. Running out is a
        // logic_error: the text is this program's own.
        at_ = text_.find_first_not_of(" \n", at_);
        if (at_ == std::string_view::npos) throw std::logic_error("the SRF text ended early");
        // find_first_of returns npos at the last token, which min turns into the text's end.
        const std::size_t end = std::min(text_.find_first_of(" \n", at_), text_.size());
        const std::string_view token = text_.substr(at_, end - at_);
        at_ = end;
        return token;
    }
    template <class Number>
    Number number() {
        const std::string_view token = next();
        Number value{};
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // The whole token must be a number; trailing characters count as a failure.
        if (error != std::errc() || end != token.data() + token.size()) throw std::logic_error("not a number in the SRF text");
        return value;
    }
    float real() { return number<float>(); }
    int whole() { return number<int>(); }
    bool done() const { return text_.find_first_not_of(" \n", at_) == std::string_view::npos; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

Handle plane_type() {
    // Members are inserted by name at their struct offsets, so the record order in memory is what
    // H5Awrite reads.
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
    // The memory type is still used for each write, and the library converts from it into this
    // packed stored type.
    Handle type = made("write", H5Tclose, [&] { return H5Tcopy(*memory); });
    checked("write", [&] { return H5Tpack(*type); });
    return type;
}

// The version and the PLANE block, read back from the text's head.
std::vector<PlaneRecord> plane_records(std::string_view head, float& version) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < head.size();) {
        // A last line without a newline ends at the text's end.
        const std::size_t end = std::min(head.find('\n', at), head.size());
        // Lines that start with '#' are skipped before tokenising; empty lines are kept and read
        // as blank.
        if (head[at] != '#') lines.push_back(head.substr(at, end - at));
        at = end + 1;
    }
    std::string kept;
    for (const std::string_view line : lines) (kept += line) += '\n';
    Tokens tokens(kept);
    version = tokens.real();
    std::vector<PlaneRecord> planes;
    // A head with only the version has no planes.
    if (tokens.done()) return planes;
    if (tokens.next() != "PLANE") throw std::logic_error("no PLANE block in the SRF text");
    const int count = tokens.whole();
    for (int i = 0; i < count; ++i) {
        PlaneRecord p{};
        p.elon = tokens.real(), p.elat = tokens.real(), p.nstk = tokens.whole(), p.ndip = tokens.whole();
        p.len = tokens.real(), p.wid = tokens.real(), p.stk = tokens.real(), p.dip = tokens.real();
        p.dtop = tokens.real(), p.shyp = tokens.real(), p.dhyp = tokens.real();
        planes.push_back(p);
    }
    return planes;
}

// A piece's point records and u1 samples, read back from its text.
void read_points(std::string_view text, bool version_2, std::vector<PointRecord>& points, std::vector<float>& samples) {
    // The buffers are cleared, not reallocated, so their capacity carries over from piece to
    // piece.
    points.clear();
    samples.clear();
    Tokens tokens(text);
    while (!tokens.done()) {
        PointRecord p{};
        // The comma operator evaluates left to right, so the tokens are taken in field order.
        p.lon = tokens.real(), p.lat = tokens.real(), p.dep = tokens.real(), p.stk = tokens.real(), p.dip = tokens.real();
        p.area = tokens.real(), p.tinit = tokens.real(), p.dt = tokens.real();
        // The comma makes both reads one statement, so vs and den are read only for version 2.
        if (version_2) p.vs = tokens.real(), p.den = tokens.real();
        p.rake = tokens.real(), p.slip1 = tokens.real(), p.nt1 = tokens.whole();
        p.slip2 = tokens.real(), p.nt2 = tokens.whole(), p.slip3 = tokens.real(), p.nt3 = tokens.whole();
        // nt1 counts this point's u1 samples, which are appended to the shared sample list in
        // point order.
        for (int k = 0; k < p.nt1; ++k) samples.push_back(tokens.real());
        // SR2 and SR3 are not read by SW4: their samples are not stored.
        for (int k = 0; k < p.nt2 + p.nt3; ++k) tokens.next();
        points.push_back(p);
    }
}

Handle growing_dataset(hid_t file, const char* name, hid_t type, hsize_t chunk) {
    const hsize_t none = 0, unlimited = H5S_UNLIMITED;
    // The dataset starts empty with an unlimited maximum. A dataset that can grow must be chunked,
    // which is why a chunk size is set.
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
    // The dataset is extended first, and the new rows [size, size + count) are selected in its
    // space and written. size advances only after the write succeeds.
    const hsize_t grown = size + count;
    checked("write", [&] { return H5Dset_extent(dataset, &grown); });
    // The space is fetched after the extent changes, so that it has the new length.
    Handle file_space = made("write", H5Sclose, [&] { return H5Dget_space(dataset); });
    checked("write",
            [&] { return H5Sselect_hyperslab(*file_space, H5S_SELECT_SET, &size, nullptr, &count, nullptr); });
    Handle memory_space = made("write", H5Sclose, [&] { return H5Screate_simple(1, &count, nullptr); });
    checked("write", [&] { return H5Dwrite(dataset, memory_type, *memory_space, *file_space, H5P_DEFAULT, data); });
    size = grown;
}

void write_file(const std::string& name, const std::string& shown, const SrfContent& content, const SrfLayout& layout,
                int threads) {
    Handle access = made("write", H5Pclose, [] { return H5Pcreate(H5P_FILE_ACCESS); });
    // The file is the run's own until it is renamed: no lock is needed, and
    // some file systems refuse one.
    checked("write", [&] { return H5Pset_file_locking(*access, false, true); });
    Handle file = made("open", H5Fclose, [&] { return H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, *access); });

    float version = 0.0f;
    // The head is parsed even without a PLANE block, since VERSION is always written.
    const std::vector<PlaneRecord> planes = plane_records(srf_head(content, layout), version);
    {
        Handle scalar = made("write", H5Sclose, [] { return H5Screate(H5S_SCALAR); });
        Handle attribute = made("write", H5Aclose, [&] {
            return H5Acreate2(*file, "VERSION", H5T_NATIVE_FLOAT, *scalar, H5P_DEFAULT, H5P_DEFAULT);
        });
        checked("write", [&] { return H5Awrite(*attribute, H5T_NATIVE_FLOAT, &version); });
    }
    if (layout.plane) {
        const Handle memory = plane_type(), stored = packed(memory);
        const hsize_t count = planes.size();
        Handle space = made("write", H5Sclose, [&] { return H5Screate_simple(1, &count, nullptr); });
        Handle attribute = made("write", H5Aclose,
                                [&] { return H5Acreate2(*file, "PLANE", *stored, *space, H5P_DEFAULT, H5P_DEFAULT); });
        checked("write", [&] { return H5Awrite(*attribute, *memory, planes.data()); });
    }

    const Handle point_memory = point_type(), point_stored = packed(point_memory);
    const std::size_t count = content.model->subfaults.size();
    // A chunk must be at least 1 value and at most 1024: 300 subfaults give a chunk of 300, 5000
    // give 1024, and none give 1.
    Handle points = growing_dataset(*file, "POINTS", *point_stored, std::clamp<hsize_t>(count, 1, points_per_chunk));
    Handle samples = growing_dataset(*file, "SR1", H5T_NATIVE_FLOAT, samples_per_chunk);
    hsize_t points_size = 0, samples_size = 0;

    // Rounds up: 5000 subfaults make 3 pieces (2048, 2048, 904); none make no pieces.
    const std::size_t pieces = (count + points_per_piece - 1) / points_per_piece;
    std::vector<PointRecord> records;
    std::vector<float> values;
    Progress progress("writing " + shown);
    ordered_pipeline(
        pieces, threads,
        [&](std::size_t piece, std::string& text) {
            // Each piece has its own scratch for sampling.
            SampleScratch scratch;
            append_points(text, content, layout, piece * points_per_piece, std::min(count, (piece + 1) * points_per_piece),
                          scratch);
        },
        [&](std::size_t piece, const std::string& text) {
            // The consumer reuses records and values for each piece, and appends them in piece
            // order.
            read_points(text, layout.version_2, records, values);
            append(*points, *point_memory, records.data(), records.size(), points_size);
            append(*samples, H5T_NATIVE_FLOAT, values.data(), values.size(), samples_size);
            progress.update(static_cast<double>(piece + 1), static_cast<double>(pieces));
        });
    // The datasets are closed before the file, each through close() so its failure is reported;
    // the file's own failure is reported as a close.
    points.close("write");
    samples.close("write");
    file.close("close");
}

}  // namespace

void write_srf_hdf5(int unit, const std::string& path, const SrfContent& content, const SrfLayout& layout, int threads) {
    // The file is created at the unit's replacement path, not at path itself.
    textio::open_unit_replacing(unit, path);
    // The library's failures are reported as the program's own, once.
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    try {
        write_file(textio::replacement_path(unit), path, content, layout, threads);
    } catch (const Hdf5Failure& failure) {
        // The library writes as it creates: a full disk is a write's failure.
        const bool writing = failure.error == ENOSPC || failure.error == EDQUOT || failure.error == EFBIG || failure.error == EIO;
        textio::fail_replacement(unit, failure.error, writing ? "write" : failure.call);
    }
    // These three calls run after a failure too, once fail_replacement has returned.
    textio::take_back_replacement(unit);
    textio::close_unit(unit);
    textio::settle_early(unit);
}

}  // namespace exp_slipv

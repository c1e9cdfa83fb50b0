// The USGS ".param" finite-fault model: segments of nx x ny rows
//   Lat Lon depth slip rake strike dip t_rup t_ris t_fal mo
// (depth km, slip cm, times s, mo dyne cm), each a subfault of Dx by Dy km
// slipping with an asymmetric cosine of rise t_ris and fall t_fal.  A row is
// the subfault's first point source of the inversion, not its centre: the
// centres follow from the segment's boundary corners and the row's place in
// the grid (rows run along strike, then down dip).
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "model/header_fields.hpp"
#include "model/model_error.hpp"
#include "model/model_reader.hpp"
#include "model/readers/param/segment_grid.hpp"
#include "wording/count_text.hpp"
#include "source/shapes/asymmetric_cosine.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// Both recognises and the reading loop match this prefix exactly, case included.
constexpr std::string_view first_words = "#Total number of fault_segments";
constexpr double m_per_cm = 0.01;
constexpr double m2_per_km2 = 1e6;
// 1 dyne cm equals 1e-7 N m.
constexpr double nm_per_dyne_cm = 1e-7;
// Fields past the eleventh are ignored.
constexpr std::size_t row_fields = 11;
constexpr double max_segment_cells = 1e7;
constexpr double max_segments = 1e4;

// Indexes into the parsed row, in the row's column order.
enum Field { lat, lon, depth, slip, rake, strike, dip, t_rup, t_ris, t_fal, moment };

std::string_view without_leading_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// Filled by the '#Fault_segment' line and the boundary corners that follow it; rows are read
// against the latest one.
struct SegmentHeader {
    long nx = 0, ny = 0;
    double dx_km = 0.0, dy_km = 0.0;
    std::vector<GridCorner> corners;  // the boundary, as written
    std::int64_t boundary_line = 0;
};

// A missing key, or a value that number_with_unit cannot parse, is an error at this line.
double field_number(const std::vector<HeaderField>& fields, std::string_view key, std::int64_t line) {
    const std::optional<std::string> text = field_value(fields, key);
    if (!text) throw ModelError{line, "no " + std::string(key) + " on the segment's line"};
    const std::optional<double> v = number_with_unit(*text);
    if (!v) throw ModelError{line, std::string(key) + " '" + *text + "': not a number"};
    return *v;
}

class UsgsParamReader final : public ModelReader {
public:
    std::string_view name() const override { return "USGS .param"; }
    int rank() const override { return 5; }
    // Skips leading blanks, including line breaks, before testing the prefix.
    bool recognises(std::string_view head) const override {
        std::size_t i = 0;
        while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
        return head.substr(i).starts_with(first_words);
    }

    // Reads line by line. '#' lines set the state: segment count, new segment, boundary header or
    // row header. Other lines are read as corners or rows, depending on that state. A segment's
    // rows are centred as soon as its last row arrives. After the loop, the counts are checked and
    // the fixed decisions are recorded.
    RuptureModel read(LineReader& lines, const ModelDefaults& defaults) const override {
        RuptureModel model;
        std::string_view line;
        // Stays -1 until the count line is seen, and is checked after the loop.
        long declared_segments = -1;
        std::optional<SegmentHeader> segment;  // the one whose rows come
        long rows_left = 0;
        int segment_number = 0;
        bool in_rows = false;
        std::int64_t segment_line = 0;
        std::size_t zero_rise = 0, zero_fall = 0;
        bool in_boundary = false;
        // The index in model.subfaults where the current segment's rows begin, used for centring.
        std::size_t segment_first = 0;  // its first subfault
        while (lines.next(line)) {
            const std::int64_t number = lines.line_number();
            const std::string_view text = without_leading_blanks(line);
            if (text.empty()) continue;
            if (text.front() == '#') {
                const std::vector<HeaderField> fields = header_fields(text);
                // The first word, normalised, picks the header; the count line is tested first, by
                // its full prefix.
                const std::string key = normal_key(words(text)[0]);
                if (text.starts_with(first_words)) {
                    const double declared = field_number(fields, "FAULT_SEGMENTS", number);
                    // Rejects fractions, NaN (every comparison with it fails) and counts above
                    // 10000.
                    if (!(declared >= 1.0 && declared <= max_segments && declared == std::floor(declared)))
                        throw ModelError{number, "the number of fault segments must be a whole number from 1 to 10000"};
                    declared_segments = static_cast<long>(declared);
                } else if (key == "FAULT_SEGMENT") {
                    // A new segment while the last one still expects rows means the last one was
                    // cut short.
                    if (rows_left > 0) throw_cut(segment_line, segment_number, rows_left);
                    SegmentHeader h;
                    const double nx = field_number(fields, "NX", number), ny = field_number(fields, "NY", number);
                    // Requiring nx * ny to be at most 1e7 with both at least 1 bounds each of
                    // them, so the casts to long fit.
                    if (!(nx >= 1 && ny >= 1 && nx * ny <= max_segment_cells && nx == std::floor(nx) && ny == std::floor(ny)))
                        throw ModelError{number, "nx and ny must be whole numbers from 1, at most 1e7 cells"};
                    h.nx = static_cast<long>(nx);
                    h.ny = static_cast<long>(ny);
                    h.dx_km = field_number(fields, "DX", number);
                    h.dy_km = field_number(fields, "DY", number);
                    // The negated test also rejects NaN.
                    if (!(h.dx_km > 0.0 && h.dy_km > 0.0)) throw ModelError{number, "Dx and Dy must be above 0"};
                    segment = h;
                    ++segment_number;
                    segment_line = number;
                    // Reset so that the new segment's boundary and row headers must come again.
                    in_rows = false;
                    in_boundary = false;
                } else if (segment && key == "LON." && !in_rows) {
                    // "#Lon. Lat. Depth": the boundary's corners come.
                    in_boundary = true;
                    segment->boundary_line = number;
                } else if (segment && key == "LAT." && !in_rows) {
                    // "#Lat. Lon. depth slip ...": the rows come.
                    in_rows = true;
                    in_boundary = false;
                    // Counts down to 0; the next '#Fault_segment' line or the end of the file
                    // checks it.
                    rows_left = segment->nx * segment->ny;
                    segment_first = model.subfaults.size();
                }
                continue;
            }
            if (!in_rows) {
                // The boundary's corners, and anything else between the headers.
                if (segment_number == 0) throw ModelError{number, "a line before the first #Fault_segment line"};
                if (in_boundary) read_corner(text, number, *segment);
                continue;
            }
            if (rows_left == 0) throw ModelError{number, "more rows than segment " + std::to_string(segment_number) + " declares"};
            model.subfaults.push_back(read_row(text, number, *segment, segment_number, defaults, zero_rise, zero_fall));
            // Centred as soon as the last row arrives, while segment still holds this segment's
            // corners and sizes.
            if (--rows_left == 0) centre_rows(model, *segment, segment_number, segment_first);
        }
        if (declared_segments < 0) throw ModelError{1, "no '#Total number of fault_segments' line"};
        if (rows_left > 0) throw_cut(segment_line, segment_number, rows_left);
        // Fewer segments than declared is an error here.
        if (segment_number < declared_segments)
            throw ModelError{lines.line_number(), std::to_string(declared_segments) + " segments declared, " + std::to_string(segment_number) +
                                                      " given: the file is cut short"};
        if (model.subfaults.empty()) throw ModelError{lines.line_number(), "no subfault"};
        model.decide(0, "pulse", "asymmetric cosine of each row's t_ris and t_fal");
        if (zero_rise > 0) model.decide(0, "pulse", count_text(zero_rise, "subfault", "subfaults") + " with t_ris = 0: the fall alone");
        if (zero_fall > 0) model.decide(0, "pulse", count_text(zero_fall, "subfault", "subfaults") + " with t_fal = 0: the rise alone");
        model.decide(0, "medium", "mu = mo / (area slip) where there is slip, so the SRF's moment is the model's; --rigidity where there is none");
        model.rigidity_source = "mo";
        model.decide(0, "hypocentre", "each PLANE's hypocentre is its earliest subfault");
        return model;
    }

private:
    // Takes the first three words as longitude, latitude and depth. Corners keep the file's order,
    // so the first is the one centre_segment anchors on, and the second and fourth are its
    // neighbours.
    static void read_corner(std::string_view text, std::int64_t number, SegmentHeader& h) {
        const std::vector<std::string_view> w = words(text);
        double v[3];
        if (w.size() < 3) throw ModelError{number, "a boundary corner with " + std::to_string(w.size()) + " fields where it has 3 (Lon. Lat. Depth)"};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::optional<double> value = whole_number(w[i]);
            if (!value) throw ModelError{number, "boundary corner '" + std::string(w[i]) + "': not a number"};
            v[i] = *value;
        }
        h.corners.push_back({v[0], v[1], v[2]});
    }

    // The span runs from first to the end of model.subfaults, which holds exactly this segment's
    // rows, because centring runs at its last row. Either outcome is recorded at the boundary
    // header's line.
    static void centre_rows(RuptureModel& model, const SegmentHeader& h, int segment, std::size_t first) {
        const std::string name = "segment " + std::to_string(segment);
        const std::span<Subfault> rows(model.subfaults.begin() + static_cast<std::ptrdiff_t>(first), model.subfaults.end());
        if (const std::optional<GridOffsets> offsets = centre_segment(h.corners, h.nx, h.ny, h.dx_km, h.dy_km, rows))
            model.decide(h.boundary_line, "positions",
                         name + ": the rows are the subfaults' first point sources (row 1 at the boundary's first corner): each moved "
                                "to its subfault's centre, " + short_number(offsets->along_km) + " km along strike and " +
                                short_number(offsets->down_km) + " km down dip, which centres the subfaults within the boundary");
        else
            model.decide(h.boundary_line, "positions",
                         name + ": no boundary whose first corner is row 1: the rows taken as the subfaults' centres");
    }

    [[noreturn]] static void throw_cut(std::int64_t line, int segment, long left) {
        throw ModelError{line, "segment " + std::to_string(segment) + " lacks " + std::to_string(left) + " of its rows: the file is cut short"};
    }

    static Subfault read_row(std::string_view text, std::int64_t number, const SegmentHeader& h, int segment,
                             const ModelDefaults& defaults, std::size_t& zero_rise, std::size_t& zero_fall) {
        const std::vector<std::string_view> w = words(text);
        if (w.size() < row_fields)
            throw ModelError{number, std::to_string(w.size()) + " fields where a row has " + std::to_string(row_fields) +
                                         " (Lat Lon depth slip rake strike dip t_rup t_ris t_fal mo)"};
        double v[row_fields];
        static const char* const names[row_fields] = {"Lat", "Lon", "depth", "slip", "rake", "strike", "dip", "t_rup", "t_ris", "t_fal", "mo"};
        for (std::size_t i = 0; i < row_fields; ++i) {
            const std::optional<double> value = whole_number(w[i]);
            // *value != *value is true only for NaN.
            if (!value || *value != *value) throw ModelError{number, std::string(names[i]) + " '" + std::string(w[i]) + "': not a number"};
            v[i] = *value;
        }
        Subfault s;
        s.line = number;
        s.segment = segment;
        s.lat_deg = v[lat];
        s.lon_deg = v[lon];
        s.depth_km = v[depth];
        s.slip_m = v[slip] * m_per_cm;
        s.rake_deg = v[rake];
        s.strike_deg = v[strike];
        s.dip_deg = v[dip];
        s.onset_s = v[t_rup];
        // Every row gets its segment's area: Dx 10 km by Dy 5 km gives 5e7 m2.
        s.area_m2 = h.dx_km * h.dy_km * m2_per_km2;
        const auto check = [&](bool holds, const char* what) {
            if (!holds) throw ModelError{number, what};
        };
        check(s.lat_deg >= -90.0 && s.lat_deg <= 90.0, "Lat outside -90 to 90");
        check(s.lon_deg >= -360.0 && s.lon_deg <= 360.0, "Lon outside -360 to 360");
        check(s.depth_km >= 0.0, "negative depth");
        check(s.slip_m >= 0.0, "negative slip");
        check(s.dip_deg >= 0.0 && s.dip_deg <= 90.0, "dip outside 0 to 90");
        check(s.onset_s >= 0.0, "negative t_rup");
        check(v[t_ris] >= 0.0 && v[t_fal] >= 0.0, "negative t_ris or t_fal");
        // One of the two may be 0, and the pulse is then the other half alone; both being 0 is
        // rejected.
        check(v[t_ris] > 0.0 || v[t_fal] > 0.0, "t_ris and t_fal both 0: no pulse");
        check(v[t_ris] <= 1e9 && v[t_fal] <= 1e9, "t_ris or t_fal above 1e9 s");
        // Each bool adds 0 or 1, giving the counts for the decisions recorded after the loop.
        zero_rise += v[t_ris] == 0.0;
        zero_fall += v[t_fal] == 0.0;
        const double mo_nm = v[moment] * nm_per_dyne_cm;
        // Rigidity comes from the row's moment, so area x slip x rigidity gives back mo. For
        // example, 1e25 dyne cm = 1e18 N m over 5e7 m2 and 1 m gives 2e10 Pa. Without slip or
        // moment, the command line's rigidity is used.
        if (s.slip_m > 0.0 && mo_nm > 0.0) {
            s.rigidity_pa = mo_nm / (s.area_m2 * s.slip_m);
        } else {
            s.rigidity_pa = defaults.rigidity_pa;
        }
        s.density_kg_m3 = assumed_density_kg_m3;
        // Shear speed comes from the chosen rigidity and the assumed density, as vs = sqrt(mu /
        // rho).
        s.vs_m_s = std::sqrt(s.rigidity_pa / assumed_density_kg_m3);
        s.source = make_asymmetric_cosine(v[t_ris], v[t_fal]);
        return s;
    }
};

const UsgsParamReader reader;
// Registration runs when the program initialises this namespace-scope constant.
const bool registered = register_model_reader(reader);

}  // namespace

}  // namespace exp_slipv

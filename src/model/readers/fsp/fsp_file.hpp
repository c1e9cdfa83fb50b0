// An FSP file as it stands, before any of it is interpreted: what the '%'
// header lines state, the segment blocks with their column lines, and the
// rows' numbers.  Sentinels are kept as written; what they mean is decided
// where the model is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/line_reader.hpp"
#include "model/subfault.hpp"

namespace exp_slipv {

struct FspLayer {
    double top_km = 0.0, vs_km_s = 0.0, density_g_cm3 = 0.0;
    std::int64_t line = 0;
};

struct FspSegment {
    std::optional<double> strike, dip, dx_km, dz_km, length_km, width_km;
    std::optional<long> declared;  // Nsbfs
    std::int64_t line = 0;         // where it begins
    std::int64_t dx_line = 0, size_line = 0;
    std::vector<std::string> columns;  // upper case
    std::int64_t column_line = 0;
    std::size_t rows = 0;
    std::int64_t last_row_line = 0;
    // The position of a column, or nothing.
    std::optional<std::size_t> column(std::string_view name) const;
};

// What the rows' coordinates are, as the file says it of its rows.
enum class FspRowPoints { unstated, top_centres, centres };

struct FspHeader {
    std::optional<double> hypo_lat, hypo_lon, hypo_depth, hyp_x_km, hyp_z_km;
    std::int64_t hypo_line = 0;
    // The Event line's text after its colon, and the EventTAG's first word.
    std::string event_text, event_tag;
    std::int64_t event_line = 0;
    std::optional<double> stated_moment;
    std::optional<double> stated_mw;
    std::optional<double> strike, dip, rake;
    std::optional<double> av_rise, av_velocity_km_s;
    std::int64_t rupture_line = 0;
    std::optional<double> nx, nz, dx_km, dz_km;
    std::int64_t dx_line = 0;
    // Time windows, as written (0, -99 and 999 included).
    std::optional<double> windows, window_length, window_shift;
    std::int64_t windows_line = 0, window_timing_line = 0;
    std::string svf;
    std::int64_t svf_line = 0;
    FspRowPoints row_points = FspRowPoints::unstated;
    std::int64_t row_points_line = 0;
    // The velocity structure: its layers, and whether its column line names
    // a density.
    std::vector<FspLayer> layers;
    bool layers_have_density = false;
    std::int64_t structure_line = 0;
    // A constant shear modulus stated in place of a structure, Pa.
    std::optional<double> stated_modulus_pa;
    std::int64_t modulus_line = 0;
};

struct FspFile {
    FspHeader header;
    std::vector<FspSegment> segments;
    std::vector<std::vector<double>> rows;  // numbers of every row, in the columns of its segment
    std::vector<std::int64_t> row_lines;
    std::vector<std::size_t> row_segment;
    // What reading the text decided on its own: lines skipped.
    std::vector<ModelDecision> decisions;
};

// Reads the file; a ModelError names the line that cannot be read.
FspFile read_fsp_file(LineReader& lines);

// -99 (varies) and 999 (not known) are never values.
bool fsp_sentinel(double v);

}  // namespace exp_slipv

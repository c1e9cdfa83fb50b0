/*
 * Writes one CSV row per inspected point, after a header line built from the column list; each row
 * is built by a callback from its index alone, and the thread count is passed on to
 * csv_rows::write.
 */
#include "inspect/points_file.hpp"

#include "tables/csv_rows.hpp"

namespace exp_slipv {

void write_points_file(int unit, const std::string& path, const std::vector<InspectedPoint>& points, int threads) {
    const std::string header = std::string(inspect_points_columns) + "\n";
    csv_rows::write(unit, path, header.c_str(), points.size(), [&](std::string& out, std::size_t k) {
        const InspectedPoint& p = points[k];
        csv_rows::integers(out, {p.line, static_cast<std::int64_t>(p.block)});
        csv_rows::fields(out, {p.lon_deg, p.lat_deg, p.depth_km, p.strike_deg, p.dip_deg, p.rake_deg, p.area_m2, p.slip_m,
                               p.onset_s, p.rigidity_pa});
        // The moment goes through csv_rows::exact rather than fields, so the column summed in row
        // order reproduces M0 bit for bit.
        csv_rows::exact(out, p.moment_nm);
        out += '\n';
    }, threads);
}

}  // namespace exp_slipv

/*
 * Writes the subfaults CSV. SubfaultRows maps each subfault index to its segment layout and its
 * point on it, and the writer formats one row per index, possibly on several threads. The
 * constructor also gathers the rise times for pulses of subfaults without slip, so row() only
 * reads shared state.
 */
#include "rupture/subfaults_file.hpp"

#include <string>

#include "tables/csv_rows.hpp"

namespace exp_slipv {

SubfaultRows::SubfaultRows(const RuptureModel& model, const std::vector<SegmentLayout>& segments, const PulsePlans& plans)
    : model_(model), plans_(plans) {
    place_.reserve(model.subfaults.size());
    // Filled segment by segment, so row k assumes the segments' points, taken in order, match
    // model.subfaults one for one.
    for (const SegmentLayout& segment : segments)
        for (std::size_t i = 0; i < segment.along_km.size(); ++i) place_.emplace_back(&segment, i);
    // Worked out before the rows, which read them on several threads.
    for (const Subfault& s : model.subfaults)
        if (!(s.slip_m > 0.0) && !rise_without_slip_.contains(s.source.get()))
            rise_without_slip_.emplace(s.source.get(), s.source->figures().rise_time_95);
}

SubfaultRow SubfaultRows::row(std::size_t k) const {
    const Subfault& s = model_.subfaults[k];
    const auto [segment, i] = place_[k];
    // Where 95 % of a pulse's slip is reached: the plan's figure for a pulse
    // of slip.
    const double rise = s.slip_m > 0.0 ? plans_.of(*s.source).rise_time_95 : rise_without_slip_.at(s.source.get());
    return {s.segment,
            {segment->along_km[i], segment->down_km[i], s.lon_deg, s.lat_deg, s.depth_km, s.strike_deg, s.dip_deg, s.rake_deg,
             s.area_m2, s.slip_m, s.onset_s, rise, s.rigidity_pa, s.moment_nm(), segment->cell_along_km, segment->cell_down_km}};
}

void write_subfaults_file(int unit, const std::string& path, const RuptureModel& model,
                          const std::vector<SegmentLayout>& segments, const PulsePlans& plans, int threads) {
    // Value 13 is the moment, written exactly; a comma is added by hand between it and the two
    // cell-size columns.
    constexpr std::size_t moment_column = 13;
    const SubfaultRows rows(model, segments, plans);
    const std::string header = std::string(subfaults_columns) + "\n";
    csv_rows::write(unit, path, header.c_str(), rows.size(), [&](std::string& out, std::size_t k) {
        const SubfaultRow r = rows.row(k);
        const auto& v = r.values;
        csv_rows::integers(out, {r.segment});
        csv_rows::fields(out, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]});
        csv_rows::exact(out, v[moment_column]);
        out += ',';
        csv_rows::values(out, {v[14], v[15]});
    }, threads);
}

}  // namespace exp_slipv

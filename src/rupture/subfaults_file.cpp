#include "rupture/subfaults_file.hpp"

#include <unordered_map>

#include "tables/csv_rows.hpp"

namespace exp_slipv {

namespace {

constexpr const char* header =
    "segment,along_strike_km,down_dip_km,lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,"
    "rise_time_95_s,rigidity_Pa,moment_Nm,cell_along_km,cell_down_km\n";

// Where 95 % of a pulse's slip is reached: the plan's figure for a pulse of
// slip, the closed form's for one that only subfaults without slip have
// (worked out before the rows, which read them on several threads).
class RiseTimes {
public:
    RiseTimes(const RuptureModel& model, const PulsePlans& plans) : plans_(plans) {
        for (const Subfault& s : model.subfaults)
            if (!(s.slip_m > 0.0) && !without_slip_.contains(s.source.get()))
                without_slip_.emplace(s.source.get(), s.source->figures().rise_time_95);
    }
    double of(const Subfault& s) const {
        if (s.slip_m > 0.0) return plans_.of(*s.source).rise_time_95;
        return without_slip_.at(s.source.get());
    }

private:
    const PulsePlans& plans_;
    std::unordered_map<const Source*, double> without_slip_;
};

}  // namespace

void write_subfaults_file(int unit, const std::string& path, const RuptureModel& model,
                          const std::vector<SegmentLayout>& segments, const PulsePlans& plans, int threads) {
    // Row k of the file is subfault k: segment by segment, point by point.
    std::vector<std::pair<const SegmentLayout*, std::size_t>> place;
    place.reserve(model.subfaults.size());
    for (const SegmentLayout& segment : segments)
        for (std::size_t i = 0; i < segment.along_km.size(); ++i) place.emplace_back(&segment, i);
    const RiseTimes rise_times(model, plans);
    csv_rows::write(unit, path, header, model.subfaults.size(), [&](std::string& out, std::size_t k) {
        const Subfault& s = model.subfaults[k];
        const auto [segment, i] = place[k];
        csv_rows::integers(out, {s.segment});
        csv_rows::fields(out, {segment->along_km[i], segment->down_km[i], s.lon_deg, s.lat_deg, s.depth_km, s.strike_deg,
                               s.dip_deg, s.rake_deg, s.area_m2, s.slip_m, s.onset_s, rise_times.of(s), s.rigidity_pa});
        csv_rows::exact(out, s.moment_nm());
        out += ',';
        csv_rows::values(out, {segment->cell_along_km, segment->cell_down_km});
    }, threads);
}

}  // namespace exp_slipv

/*
 * Writes one CSV row per usable source, in the list's order, through csv_rows, which builds row k
 * with the callback on the given threads.
 */
#include "inspect/cmt/sources_file.hpp"

#include <vector>

#include "tables/csv_rows.hpp"

namespace exp_slipv {

void write_sources_file(int unit, const std::string& path, const CmtList& list, int threads) {
    // Pointers to the usable sources let row k be formed from its index alone.
    std::vector<const CmtSource*> usable;
    for (const CmtSource& s : list.sources)
        if (s.usable) usable.push_back(&s);
    csv_rows::write(
        unit, path,
        "line,lat_deg,lon_deg,depth_km,time_shift_s,half_duration_s,strike_deg,dip_deg,rake_deg,double_couple_departure,moment_Nm\n",
        usable.size(),
        [&](std::string& out, std::size_t k) {
            const CmtSource& s = *usable[k];
            csv_rows::integers(out, {s.line});
            csv_rows::fields(out, {s.lat_deg, s.lon_deg, s.depth_km, s.time_shift_s, s.half_duration_s, s.axes.plane.strike_deg,
                                   s.axes.plane.dip_deg, s.axes.plane.rake_deg, s.axes.departure});
            csv_rows::exact(out, s.moment_nm);
            out += '\n';
        },
        threads);
}

}  // namespace exp_slipv

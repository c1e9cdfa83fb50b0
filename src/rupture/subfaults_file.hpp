// Every subfault of a rupture as a row of numbers, in the SRF's order, for a
// user's own tools (numpy.genfromtxt(..., names=True), pandas.read_csv) and
// the picture script: where it lies on its segment's plane and on the
// Earth, its slip, onset, pulse length, rigidity and moment, and the size
// of its cell on the plane.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "rupture/pulse_plan.hpp"
#include "srf/plane_geometry.hpp"

namespace exp_slipv {

inline constexpr const char* subfaults_file_name = "Exp_Subfaults.csv";

// The file's columns: the segment, then the values.
inline constexpr const char* subfaults_columns =
    "segment,along_strike_km,down_dip_km,lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,"
    "rise_time_95_s,rigidity_Pa,moment_Nm,cell_along_km,cell_down_km";
inline constexpr std::size_t subfault_values = 16;

struct SubfaultRow {
    int segment = 0;
    std::array<double, subfault_values> values{};
};

// Row k is subfault k: segment by segment, point by point.  Rows may be
// read on several threads.
class SubfaultRows {
public:
    SubfaultRows(const RuptureModel& model, const std::vector<SegmentLayout>& segments, const PulsePlans& plans);
    std::size_t size() const { return place_.size(); }
    SubfaultRow row(std::size_t k) const;

private:
    const RuptureModel& model_;
    const PulsePlans& plans_;
    std::vector<std::pair<const SegmentLayout*, std::size_t>> place_;
    // Where 95 % of a pulse's slip is reached for a pulse that only
    // subfaults without slip have: the closed form's figure.
    std::unordered_map<const Source*, double> rise_without_slip_;
};

// The moments are written to the last bit (the shortest text that reads
// back as the same double): summed in the rows' order they give the run's
// M0 exactly.  Everything else as %.10g.
void write_subfaults_file(int unit, const std::string& path, const RuptureModel& model,
                          const std::vector<SegmentLayout>& segments, const PulsePlans& plans, int threads);

}  // namespace exp_slipv

/*
 * Holds, for each kind of SRF finding, its key in the report, its line in the console's list and
 * the unit its count counts; finding_text looks these up by the enumeration's value. The table is
 * indexed, not searched, so entry i must describe Finding value i. An enumerator added without an
 * entry at its own place shifts every later text, and leaves the last entries without texts. An
 * empty unit marks a finding about the file as a whole, which the console prints without a count
 * and the report counts as "file".
 */
#include "inspect/findings.hpp"

namespace exp_slipv {

namespace {

// In the order of the enumeration.
constexpr std::array<FindingText, finding_kinds> texts{{
    {"no_points", "no POINTS line: the file holds no point source", ""},
    {"no_version", "no version line: read as 1.0", ""},
    {"other_version", "a version other than 1.0 and 2.0", ""},
    {"comment_lines", "'#' comment lines", "lines"},
    {"point_count", "a POINTS count that is not the number of points in its block", "blocks"},
    {"truncated_record", "the file ends inside a point record", "points"},
    {"fields_not_version", "point lines whose field count is not their version's (8 for 1.0, 10 for 2.0)", "points"},
    {"normalised_samples", "normalised samples: DT times their sum is 1, not SLIP", "points"},
    {"samples_not_slip", "DT times the sum of the samples differs from SLIP by more than 1e-3 of it", "points"},
    {"slip_without_samples", "slip with no samples (NT = 0)", "points"},
    {"zero_samples_with_slip", "slip with every sample 0", "points"},
    {"zero_samples_without_slip", "samples all 0 and no slip: NT could be 0", "points"},
    {"first_sample_not_zero", "the first sample is not 0: the slip starts with a jump", "points"},
    {"last_sample_not_zero", "the last sample is not 0: the record ends while slipping", "points"},
    {"negative_rates", "negative slip rates", "points"},
    {"u2_used", "u2 slip (along RAKE + 90 degrees)", "points"},
    {"u3_used", "u3 slip (opening, normal to the fault): no shear moment", "points"},
    {"several_dt", "DT differs between points", "points"},
    {"blank_at_line_end", "sample lines ending in a blank or tab", "lines"},
    {"blank_at_other_line_end", "version, PLANE, POINTS or point lines ending in a blank or tab: read whole, harmless", "lines"},
    {"long_line", "lines of 1024 characters or more", "lines"},
    {"leading_zero", "integers with a leading 0", "lines"},
    {"rigidity_assumed", "VS or DEN not positive: the rigidity option's value taken", "points"},
    {"usgs_medium", "VS = DEN = -1, as USGS writes them: no medium given, the rigidity option's value taken", "points"},
    {"area_in_km2", "AREA of at most 1e4 cm^2 (1 m^2): km^2, as USGS writes it, where cm^2 is meant", "points"},
    {"area_not_plane_cell", "AREA off the PLANE segment's cell (LEN WID / (NSTK NDIP)) by more than a factor 2: a unit other than cm^2?", "points"},
    {"slip_above_100m", "slip above 100 m (1e4 cm): a unit other than cm?", "points"},
    {"slip_above_width", "slip more than the subfault's own width (the root of AREA): slip in mm, or AREA in m^2, where cm and cm^2 are meant?", "points"},
    {"rigidity_implausible", "mu = VS^2 DEN outside 1e9 to 1e11 Pa: VS or DEN in another unit?", "points"},
    {"vs_implausible", "VS outside 1e4 to 1e6 cm/s (0.1 to 10 km/s): m/s or km/s where cm/s is meant?", "points"},
    {"density_implausible", "DEN outside 1 to 4 g/cm^3: kg/m^3 where g/cm^3 is meant?", "points"},
}};

}  // namespace

// Every enumerator, from no_points to density_implausible, casts to an index from 0 to
// finding_kinds - 1, within the array. The reference stays valid for the program's life, since the
// table is a namespace-scope constant.
const FindingText& finding_text(Finding finding) { return texts[static_cast<std::size_t>(finding)]; }

}  // namespace exp_slipv

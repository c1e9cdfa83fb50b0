/*
 * Implements Inspection, the SrfVisitor that the SRF reader calls as it reads: version, each PLANE
 * segment and the PLANE, each POINTS block and its end, each point, and the line-level findings.
 * Each point is checked against the version, its samples and plausible values, widens the extent,
 * and adds its moment, the moments other readers would compute, and its scaled rates to the
 * moment-rate series. check_samples fills sums_, which add_moment and add_reader_moments then
 * read, so point() must call them in that order; plane_cells_cm2_ must be filled by plane_segment
 * before points arrive. finish() runs once after the reading, turning a binary file's line numbers
 * into point numbers and adding what only the whole file tells.
 */
#include "inspect/inspection.hpp"

#include "srf/reading/plane_hypocentre.hpp"

#include "wording/figure_text.hpp"
#include "model/model_error.hpp"
#include "model/model_limits.hpp"
#include "model/plausibility.hpp"

#include <algorithm>
#include <bitset>
#include <cmath>

namespace exp_slipv {

namespace {

// VS in cm/s squared times DEN in g/cm^3 gives dyne/cm^2; for example VS 350000 and DEN 2.7 give
// 3.3075e11 dyne/cm^2, which is 3.3075e10 Pa.
constexpr double pa_per_cgs_rigidity = 0.1;  // dyne/cm^2 to Pa
constexpr double m2_per_cm2 = 1e-4;
constexpr double m_per_cm = 1e-2;
// One km is 1e5 cm, so one km^2 is 1e10 cm^2.
constexpr double cm2_per_km2 = 1e10;
// A subfault of at most 1 m^2 is no subfault: its AREA is in km^2.
constexpr double largest_km2_area_cm2 = 1e4;
constexpr double usgs_no_medium = -1.0;  // VS and DEN of USGS's own SRF
constexpr double kg_m3_per_g_cm3 = 1e3;
// An AREA within this factor of its PLANE cell is the cell.
constexpr double area_cell_factor = 2.0;

}  // namespace

void Inspection::version(const std::string& text, std::int64_t line) {
    facts_.version = text;
    if (text.empty())
        facts_.findings.add(Finding::no_version, 1);
    else if (text != "1.0" && text != "2.0")
        facts_.findings.add(Finding::other_version, line, "version " + text);
}

void Inspection::plane_segment(const PlaneSegment& segment) {
    planes_.push_back(segment);
    // The product is taken in doubles so large NSTK x NDIP can't overflow; with zero cells the
    // cell area is stored as 0, which check_plausibility skips. Example: LEN 10 km, WID 5 km, 20 x
    // 10 cells give 0.25 km^2, or 2.5e9 cm^2.
    const double cells = static_cast<double>(segment.nstk) * static_cast<double>(segment.ndip);
    plane_cells_cm2_.push_back(cells > 0.0 ? segment.len_km * segment.wid_km / cells * cm2_per_km2 : 0.0);
}

void Inspection::plane(std::int64_t segments, std::int64_t line) {
    facts_.plane = true;
    facts_.plane_line = line;
    facts_.plane_segments = segments;
}

// Only counts the block; its declared count is checked at block_end.
void Inspection::points_block(std::int64_t, std::int64_t) { ++facts_.blocks; }

void Inspection::block_end(std::int64_t declared, std::int64_t found, std::int64_t line) {
    // The flag is read and cleared so that a truncation counts only for the block it happened in.
    const bool cut_short = truncated_in_block_;
    truncated_in_block_ = false;
    if (found == declared) {
        // A truncated record after the declared points: never read.
        if (cut_short) ++facts_.points_beyond_declared;
        return;
    }
    facts_.findings.add(Finding::point_count, line,
                        "POINTS " + std::to_string(declared) + " at line " + std::to_string(line) + ", " +
                            std::to_string(found) + " complete points in the block");
    // A short block counts once however many points it lacks; otherwise the extra points, plus a
    // trailing truncated record, count as beyond. Example: POINTS 100 with 103 found and a
    // truncation gives 4.
    if (found < declared)
        ++facts_.short_blocks;
    else
        facts_.points_beyond_declared += static_cast<std::uint64_t>(found - declared) + (cut_short ? 1 : 0);
}

void Inspection::truncated(std::int64_t line) {
    facts_.findings.add(Finding::truncated_record, line);
    // Leaves the mark for the block_end that follows.
    truncated_in_block_ = true;
}
void Inspection::comment_line(std::int64_t line) { facts_.findings.add(Finding::comment_lines, line); }
void Inspection::blank_at_line_end(std::int64_t line, bool sample_line) {
    facts_.findings.add(sample_line ? Finding::blank_at_line_end : Finding::blank_at_other_line_end, line);
}
void Inspection::long_line(std::int64_t line, std::uint64_t characters) {
    facts_.findings.add(Finding::long_line, line, std::to_string(characters) + " characters");
}
void Inspection::leading_zero(std::int64_t line, const std::string& field) {
    facts_.findings.add(Finding::leading_zero, line, "'" + field + "'");
}

void Inspection::point(const SrfPoint& p) {
    ++facts_.points;
    // Only a binary file keeps each point's line; renumbered's upper_bound needs these in rising
    // order.
    if (facts_.container != SrfContainer::text) point_lines_.push_back(p.line);
    if (p.block == 0) ++facts_.points_first_block;
    // A point of ten fields counts as ten, any other count as eight.
    ++(p.fields == 10 ? facts_.ten_fields : facts_.eight_fields);
    const bool version_2 = facts_.version == "2.0";
    // A ten-field point in any file whose version is not exactly "2.0", or an eight-field point in
    // a "2.0" file, is a finding.
    if ((p.fields == 10) != version_2)
        facts_.findings.add(Finding::fields_not_version, p.line,
                            std::to_string(p.fields) + " fields in a version " + (version_2 ? "2.0" : "1.0") + " file");
    check_samples(p);
    check_plausibility(p);
    extent_.add({p.lon, p.lat, p.dep});
    add_moment(p);
}

// Values a fault seldom has: the trace of a unit taken for another.
void Inspection::check_plausibility(const SrfPoint& p) {
    // The slip's size counts SLIP1 and SLIP2 only; SLIP3 is left out.
    const double slip_cm = std::hypot(p.slip_cm[0], p.slip_cm[1]);
    if (slip_cm > plausible_slip_m / m_per_cm) facts_.findings.add(Finding::slip_above_100m, p.line, figure_text(slip_cm) + " cm");
    // sqrt(AREA) is the side of a square cell: an AREA of 1e8 cm^2 is 1e4 cm wide, so SLIP above
    // 1e4 cm is flagged.
    if (p.area_cm2 > largest_km2_area_cm2 && slip_cm > std::sqrt(p.area_cm2))
        facts_.findings.add(Finding::slip_above_width, p.line,
                            "SLIP " + figure_text(slip_cm) + " cm, width " + figure_text(std::sqrt(p.area_cm2)) + " cm");
    // A point's segment: its block's, where the blocks are the segments.
    const std::size_t segment = plane_cells_cm2_.size() == 1 ? 0 : p.block;
    if (p.area_cm2 > largest_km2_area_cm2 && segment < plane_cells_cm2_.size() && plane_cells_cm2_[segment] > 0.0) {
        // Example: a cell of 2.5e9 cm^2 with AREA 1e10 gives a ratio of 4, flagged; AREA 2e9 gives
        // 0.8, kept.
        const double ratio = p.area_cm2 / plane_cells_cm2_[segment];
        if (ratio < 1.0 / area_cell_factor || ratio > area_cell_factor)
            facts_.findings.add(Finding::area_not_plane_cell, p.line,
                                "AREA " + figure_text(p.area_cm2) + " cm^2, the cell " + figure_text(plane_cells_cm2_[segment]) + " cm^2");
    }
    // The medium is checked only for ten-field points with positive VS and DEN, so USGS's -1 marks
    // are left to rigidity_of.
    if (p.fields != 10 || !(p.vs_cm_s > 0.0 && p.den_g_cm3 > 0.0)) return;
    const double mu = p.vs_cm_s * p.vs_cm_s * p.den_g_cm3 * pa_per_cgs_rigidity;
    if (mu < plausible_rigidity_pa[0] || mu > plausible_rigidity_pa[1])
        facts_.findings.add(Finding::rigidity_implausible, p.line, "mu " + figure_text(mu) + " Pa");
    const double vs_m_s = p.vs_cm_s * m_per_cm;
    if (vs_m_s < plausible_vs_m_s[0] || vs_m_s > plausible_vs_m_s[1])
        facts_.findings.add(Finding::vs_implausible, p.line, "VS " + figure_text(p.vs_cm_s) + " cm/s");
    const double density_kg_m3 = p.den_g_cm3 * kg_m3_per_g_cm3;
    if (density_kg_m3 < plausible_density_kg_m3[0] || density_kg_m3 > plausible_density_kg_m3[1])
        facts_.findings.add(Finding::density_implausible, p.line, "DEN " + figure_text(p.den_g_cm3) + " g/cm^3");
}

// Instaseis takes the u1 samples as the moment-rate shape as they are:
// its default multiplies the point's moment by their trapezoid sum.
void Inspection::check_trapezoid(const SrfPoint& p, double sum) {
    const std::vector<double>& s = p.samples[0];
    // The trapezoid rule counts the end samples by half: samples 0, 1, 1, 0 at DT 0.5 give 0.5 x
    // (2 - 0) = 1; samples 1, 1 at DT 1 give 1 x (2 - 1) = 1.
    const double trapezoid = p.dt_s * (sum - 0.5 * (s.front() + s.back()));
    if (std::fabs(trapezoid - 1.0) <= sum_tolerance) return;
    // Every such point is counted, but only the first keeps its line and sum.
    if (facts_.trapezoid_not_one++ == 0) {
        facts_.trapezoid_line = p.line;
        facts_.trapezoid_sum = trapezoid;
    }
}

// Each finding counts a point once, whichever of its components shows it.
void Inspection::check_samples(const SrfPoint& p) {
    std::bitset<finding_kinds> seen;
    std::string detail[finding_kinds];
    // The first component to show a finding keeps its detail; later ones only set the bit already
    // set.
    const auto note = [&](Finding f, std::string text = {}) {
        const auto i = static_cast<std::size_t>(f);
        if (!seen[i]) detail[i] = std::move(text);
        seen.set(i);
    };
    // Reset per point, so a component without samples leaves 0, which add_moment takes as no
    // scale.
    sums_ = {0.0, 0.0, 0.0};
    for (std::size_t c = 0; c < 3; ++c) {
        const std::vector<double>& s = p.samples[c];
        const double slip = p.slip_cm[c];
        if (c == 1 && (!s.empty() || slip != 0.0)) note(Finding::u2_used);
        if (c == 2 && (!s.empty() || slip != 0.0)) note(Finding::u3_used);
        if (s.empty()) {
            if (slip != 0.0) note(Finding::slip_without_samples);
            continue;
        }
        double sum = 0.0;
        bool negative = false;
        for (double v : s) {
            sum += v;
            negative |= v < 0.0;
        }
        // Infinite or NaN sums, from a huge or non-finite sample, stop the reading with the
        // point's line.
        if (!std::isfinite(sum)) throw ModelError{p.line, "the sum of its u" + std::to_string(c + 1) + " samples is beyond a double"};
        sums_[c] = sum;
        const double area = p.dt_s * sum;
        const std::string u = "u" + std::to_string(c + 1) + ": ";
        // A zero sum alone is not enough: samples 1 and -1 sum to 0 but go on to the checks below.
        if (sum == 0.0 && std::all_of(s.begin(), s.end(), [](double v) { return v == 0.0; })) {
            note(slip != 0.0 ? Finding::zero_samples_with_slip : Finding::zero_samples_without_slip);
            continue;
        }
        // Example: DT 0.1 with a sum of 10 gives a DT sum of 1; with SLIP 50 that is normalised
        // samples, while a DT sum of 45 against SLIP 50 differs by more than the relative
        // tolerance.
        if (std::fabs(area - 1.0) <= sum_tolerance && std::fabs(slip - 1.0) > sum_tolerance)
            note(Finding::normalised_samples, u + "DT sum " + figure_text(area) + ", SLIP " + figure_text(slip));
        else if (std::fabs(area - slip) > sum_tolerance * std::max(std::fabs(slip), std::fabs(area)))
            note(Finding::samples_not_slip, u + "DT sum " + figure_text(area) + ", SLIP " + figure_text(slip));
        if (c == 0 && slip != 0.0) check_trapezoid(p, sum);
        if (s.front() != 0.0) note(Finding::first_sample_not_zero, u + "first " + figure_text(s.front()));
        if (s.back() != 0.0) note(Finding::last_sample_not_zero, u + "last " + figure_text(s.back()));
        if (negative) note(Finding::negative_rates);
    }
    // The first point with any samples sets the DT every later point's DT is compared with,
    // exactly.
    if (!p.samples[0].empty() || !p.samples[1].empty() || !p.samples[2].empty()) {
        if (first_dt_ == 0.0) {
            first_dt_ = p.dt_s;
            first_dt_line_ = p.line;
        } else if (p.dt_s != first_dt_) {
            note(Finding::several_dt,
                 "DT " + figure_text(first_dt_) + " at " + place_of(first_dt_line_) + ", " + figure_text(p.dt_s) + " here");
        }
    }
    // Findings are added in the enum's order, each once for this point with the kept detail.
    for (std::size_t i = 0; i < finding_kinds; ++i)
        if (seen[i]) facts_.findings.add(static_cast<Finding>(i), p.line, detail[i]);
}

// A binary file's points are named by their numbers: the text's line
// numbers mean nothing to its user.  A line before the first point is the
// file's head, point 0.
std::int64_t Inspection::renumbered(std::int64_t line) const {
    if (facts_.container == SrfContainer::text) return line;
    return std::upper_bound(point_lines_.begin(), point_lines_.end(), line) - point_lines_.begin();
}

std::string Inspection::place_of(std::int64_t line) const { return place_text(facts_.place(), renumbered(line)); }

void Inspection::finish() {
    if (facts_.container != SrfContainer::text) {
        // Run once only: a second pass would take point numbers for lines. Details written during
        // the reading already name points, as place_of renumbers as it goes.
        facts_.findings.renumber([this](std::int64_t line) { return renumbered(line); });
        facts_.trapezoid_line = renumbered(facts_.trapezoid_line);
        for (InspectedPoint& p : points_) p.line = renumbered(p.line);
    }
    if (facts_.blocks == 0) facts_.findings.add(Finding::no_points, facts_.plane ? facts_.plane_line : 1);
    if (facts_.findings.has(Finding::area_in_km2))
        facts_.findings.describe(Finding::area_in_km2, "a reader takes M0 = " + figure_text(km2_moment_nm_) +
                                                           " N m from them; in km^2, " +
                                                           figure_text(km2_moment_nm_ * cm2_per_km2) + " N m");
    if (facts_.findings.has(Finding::usgs_medium))
        facts_.findings.describe(Finding::usgs_medium, "a reader that takes mu = VS^2 DEN from them takes M0 = " +
                                                           figure_text(usgs_medium_read_nm_) + " N m");
}

// The PLANE's hypocentre where it gives one; else the earliest point with
// slip.
SrfLocation Inspection::location() const {
    SrfLocation where;
    where.extent = extent_;
    if (const std::optional<PlaneHypocentre> at = plane_hypocentre(planes_)) {
        where.hypocentre = {at->lon_deg, at->lat_deg, at->depth_km};
        where.source = "the PLANE's SHYP and DHYP (segment " + std::to_string(at->segment + 1) + ")";
        where.known = true;
        return where;
    }
    // With no point with slip, the location is left unknown, with only the extent.
    if (!any_slip_) return where;
    where.hypocentre = earliest_;
    where.source = "the earliest point with slip, at " + place_of(earliest_line_);
    where.known = true;
    return where;
}

// VS^2 DEN where a point gives them, else the option's; USGS's marks named.
double Inspection::rigidity_of(const SrfPoint& p) {
    // Eight-field points carry no medium, so the option's mu is used and counted.
    if (p.fields != 10) {
        ++facts_.points_at_option_rigidity;
        return rigidity_pa_;
    }
    if (p.vs_cm_s > 0.0 && p.den_g_cm3 > 0.0) {
        const double mu = p.vs_cm_s * p.vs_cm_s * p.den_g_cm3 * pa_per_cgs_rigidity;
        // A finite VS and DEN can still overflow when squared and multiplied.
        if (!std::isfinite(mu)) throw ModelError{p.line, "mu = VS^2 DEN is beyond a double"};
        return mu;
    }
    // Only VS and DEN both exactly -1 are USGS's marks; any other non-positive pair is an assumed
    // rigidity.
    const bool usgs = p.vs_cm_s == usgs_no_medium && p.den_g_cm3 == usgs_no_medium;
    facts_.findings.add(usgs ? Finding::usgs_medium : Finding::rigidity_assumed, p.line);
    ++facts_.points_at_option_rigidity;
    return rigidity_pa_;
}

// mu AREA |(SLIP1, SLIP2)|; u3 opens the fault and adds no shear moment.
// The rates are each component's samples scaled to DT sum = SLIP, as the
// readers that take the slip from SLIP use them, then joined as a vector.
void Inspection::add_moment(const SrfPoint& p) {
    const double mu = rigidity_of(p);
    const double slip = std::hypot(p.slip_cm[0], p.slip_cm[1]);
    // Pa times m^2 times m per cm: mu 3e10 Pa with AREA 1e10 cm^2 (1e6 m^2) gives 3e14 N m per cm,
    // so 100 cm of slip is 3e16 N m.
    const double area_factor = mu * p.area_cm2 * m2_per_cm2 * m_per_cm;  // N m per cm of slip
    // Written as a negated <= so that NaN also fails.
    if (!(area_factor * slip <= largest_moment_nm))
        throw ModelError{p.line, "its moment (mu " + figure_text(mu) + " Pa x AREA " + figure_text(p.area_cm2) +
                                     " cm^2 x SLIP " + figure_text(slip) + " cm) is more than " +
                                     figure_text(largest_moment_nm) + " N m, Mw 13.9"};
    moment_.total_nm += area_factor * slip;
    points_.push_back({p.line, p.block + 1, p.lon, p.lat, p.dep, p.stk, p.dip, p.rake, p.area_cm2 * m2_per_cm2, slip * m_per_cm,
                       p.tinit_s, mu, area_factor * slip});
    if (!(moment_.total_nm <= largest_moment_nm))
        throw ModelError{p.line, "the file's moment, summed up to here, is more than " + figure_text(largest_moment_nm) +
                                     " N m, Mw 13.9"};
    // A positive AREA of at most 1 m^2 is taken as written in km^2; its moment is summed for
    // finish's description.
    if (p.area_cm2 > 0.0 && p.area_cm2 <= largest_km2_area_cm2) {
        facts_.findings.add(Finding::area_in_km2, p.line, {});
        km2_moment_nm_ += area_factor * slip;
    }
    add_reader_moments(p, area_factor * slip);
    // With VS = DEN = -1, VS^2 DEN is -1, so such a reader's mu is -0.1 Pa and its moment is
    // negative.
    if (p.fields == 10 && p.vs_cm_s == usgs_no_medium && p.den_g_cm3 == usgs_no_medium)
        usgs_medium_read_nm_ += p.vs_cm_s * p.vs_cm_s * p.den_g_cm3 * pa_per_cgs_rigidity * p.area_cm2 * m2_per_cm2 *
                                m_per_cm * slip;
    if (slip > 0.0) {
        if (!any_slip_ || p.tinit_s < moment_.first_onset_s) {
            earliest_ = {p.lon, p.lat, p.dep};
            earliest_line_ = p.line;
        }
        ++facts_.points_with_slip;
        const std::size_t n = std::max(p.samples[0].size(), p.samples[1].size());
        // The end is the last sample of the longer of u1 and u2; a point without samples ends at
        // its onset.
        const double end = p.tinit_s + (n > 0 ? static_cast<double>(n - 1) * p.dt_s : 0.0);
        moment_.first_onset_s = any_slip_ ? std::min(moment_.first_onset_s, p.tinit_s) : p.tinit_s;
        moment_.end_s = any_slip_ ? std::max(moment_.end_s, end) : end;
        any_slip_ = true;
    }
    double scale[2] = {0.0, 0.0};
    for (std::size_t c = 0; c < 2; ++c)
        if (sums_[c] != 0.0) scale[c] = std::fabs(p.slip_cm[c]) / (p.dt_s * sums_[c]);
    // With u1 alone the scale folds into the factor and the samples go in unchanged.
    if (p.samples[1].empty()) {
        rate_.add(p.samples[0], p.tinit_s, p.dt_s, area_factor * scale[0], p.line);
        return;
    }
    // The shorter component is padded with zeros, and each step's rates are joined as the length
    // of the vector (u1, u2).
    combined_.assign(std::max(p.samples[0].size(), p.samples[1].size()), 0.0);
    for (std::size_t k = 0; k < combined_.size(); ++k) {
        const double r1 = k < p.samples[0].size() ? p.samples[0][k] * scale[0] : 0.0;
        const double r2 = k < p.samples[1].size() ? p.samples[1][k] * scale[1] : 0.0;
        combined_[k] = std::hypot(r1, r2);
    }
    rate_.add(combined_, p.tinit_s, p.dt_s, area_factor, p.line);
}

// What each reader's own rule makes of the point: the first block's at
// the file's mu, AREA SLIP1 alone, and VS^2 DEN with the samples' slip.
void Inspection::add_reader_moments(const SrfPoint& p, double moment_nm) {
    ReaderMoments& m = facts_.reader_moments;
    // Only the first POINTS block counts here, whatever mu the point took.
    if (p.block == 0) {
        m.first_block_nm += moment_nm;
        m.first_block_slip1_area_m3 += p.area_cm2 * m2_per_cm2 * p.slip_cm[0] * m_per_cm;
    }
    if (p.fields != 10) return;
    // The slip is rebuilt from the samples' DT sums, with mu as written, so USGS's -1 marks make
    // it negative and points without samples add nothing.
    const double samples_slip_cm = std::hypot(p.dt_s * sums_[0], p.dt_s * sums_[1]);
    m.samples_vs_den_nm += p.vs_cm_s * p.vs_cm_s * p.den_g_cm3 * pa_per_cgs_rigidity * p.area_cm2 * m2_per_cm2 *
                           samples_slip_cm * m_per_cm;
}

}  // namespace exp_slipv

/*
 * Turns the figures of an inspected SRF into the console's lines and the JSON report. Both walk
 * the findings in the enumeration's order and the verdicts in the order of f.verdicts, and share
 * the wording of finding_text_lines. The console leaves out what does not apply, such as timing
 * for a file with no slipping point. The report writes every key and puts null where a figure is
 * absent. Each helper in the unnamed namespace builds one console line from SrfFacts or
 * InspectFigures.
 */
#include "inspect/inspect_report.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "inspect/finding_text_lines.hpp"
#include "wording/figure_text.hpp"
#include "wording/corner_text.hpp"
#include "wording/release_text.hpp"
#include "wording/count_text.hpp"

namespace exp_slipv {

namespace {

// The moment column's end and M0 agree to rounding but for jumps.
constexpr double moment_agreement = 1e-9;

FindingPlace place_of(const SrfFacts& f) { return f.place(); }

std::string layout_line(const SrfFacts& f) {
    // An absent version line is read as 1.0, and the line says so.
    std::string text = " Version " + (f.version.empty() ? std::string("1.0 (no version line)") : f.version);
    // A binary container has no text lines, so the PLANE's line number is given only for text.
    const std::string at = f.container == SrfContainer::text ? " at line " + std::to_string(f.plane_line) : "";
    text += f.plane ? ", PLANE of " + count_text(f.plane_segments, "segment", "segments") + at : std::string(", no PLANE");
    return text + ", POINTS blocks = " + std::to_string(f.blocks);
}

// The PLANE block's segments; without one, the POINTS blocks, which
// writers give a segment each.
std::uint64_t segments(const SrfFacts& f) {
    return f.plane ? static_cast<std::uint64_t>(f.plane_segments) : f.blocks;
}

// Why the moment column ends away from M0, from what the file shows.
std::string record_moment_line(const InspectFigures& f) {
    const Findings& found = f.facts.findings;
    std::vector<std::string> causes;
    // Causes are chosen from the findings, every one that applies is joined with '; ', and
    // rounding is named only where none applies.
    if (found.has(Finding::first_sample_not_zero) || found.has(Finding::last_sample_not_zero))
        causes.push_back("the samples are joined by straight lines, and a record that starts or ends on a jump loses half a sample");
    if (found.has(Finding::zero_samples_with_slip) || found.has(Finding::slip_without_samples))
        causes.push_back("points with slip and no nonzero sample have a moment and no moment rate");
    if (found.has(Finding::u2_used)) causes.push_back("u1 and u2 rates are joined as a vector, whose integral exceeds the slips'");
    if (found.has(Finding::negative_rates)) causes.push_back("negative rates");
    if (causes.empty()) causes.push_back("rounding");
    // A signed departure relative to M0: a record end of 0.99e19 against an M0 of 1e19 gives -1,
    // which is written as its magnitude followed by "below".
    const double percent = 100.0 * (f.record_moment_nm - f.moment.total_nm) / f.moment.total_nm;
    std::string text = " Moment at the moment-rate file's end (N m) = " + figure_text(f.record_moment_nm) + ", " +
                       figure_text(std::fabs(percent)) + (percent < 0.0 ? " % below" : " % above") + " M0: ";
    for (std::size_t i = 0; i < causes.size(); ++i) text += (i ? "; " : "") + causes[i];
    return text;
}

// The headline M0 and what its mu rests on.
std::string moment_line(const InspectFigures& f) {
    const SrfFacts& s = f.facts;
    std::string text = " M0 (N m) = " + figure_text(f.moment.total_nm);
    const std::string option = "mu = " + figure_text(f.rigidity_pa) + " Pa (--rigidity)";
    // The test points > 0 keeps a file with no points from being said to rest on the option. Where
    // every point takes the option, the whole M0 rests on it; otherwise only the number of such
    // points is given.
    if (s.points > 0 && s.points_at_option_rigidity == s.points)
        text += ", resting on " + option + ": the file gives no VS and DEN";
    else if (s.points_at_option_rigidity > 0)
        text += ", " + option + " for the " + count_of(s.points_at_option_rigidity, "points") + " without VS and DEN";
    return text;
}

// Departures below this, relative, are the rounding of the sums.
constexpr double moment_same = 1e-6;

std::string reader_moment_line(const ReaderMoment& m, double file_moment_nm) {
    // A reader that gives no number shows only its basis.
    if (std::isnan(m.nm)) return "   M0: " + m.basis;
    std::string text = "   M0 (N m) = " + figure_text(m.nm) +
                       (m.nm > 0.0 ? ", Mw " + figure_text(moment_magnitude(m.nm)) : std::string()) + ": " + m.basis;
    // The ratio to the file's M0 appears only where the reader does not use the solver's medium,
    // the file's M0 is positive and the two differ by more than moment_same: 0.5e19 against 1e19
    // adds 0.5 of the file's M0.
    if (!m.solver_medium && file_moment_nm > 0.0 && std::fabs(m.nm / file_moment_nm - 1.0) > moment_same)
        text += ", " + figure_text(m.nm / file_moment_nm) + " of the file's M0";
    return text;
}

}  // namespace

std::vector<std::string> inspect_console_lines(const InspectFigures& f) {
    std::vector<std::string> lines;
    const SrfFacts& s = f.facts;
    lines.push_back(layout_line(s));
    lines.push_back(" Points = " + std::to_string(s.points) + ", with slip = " + std::to_string(s.points_with_slip) +
                    ", segments = " + std::to_string(segments(s)));
    lines.push_back(moment_line(f));
    // An M0 of zero has no Mw.
    lines.push_back(" Mw = " + (f.moment.total_nm > 0.0 ? figure_text(f.mw) : std::string("none (no slip)")));
    if (f.location.known) lines.push_back(hypocentre_line(f.location.hypocentre, f.location.source));
    if (f.location.extent.any) lines.push_back(extent_line(f.location.extent, "points"));
    // Duration, release, centroid, peak, spectrum corner and the record checks are printed only
    // where some point slips.
    if (s.points_with_slip > 0) {
        lines.push_back(" Duration (s) = " + figure_text(f.moment.end_s - f.moment.first_onset_s) + ", from " +
                        figure_text(f.moment.first_onset_s) + " to " + figure_text(f.moment.end_s));
        lines.push_back(release_line(f.series));
        lines.push_back(" Centroid time (s) = " + figure_text(f.series.centroid_time_s));
        lines.push_back(" Peak moment rate (N m/s) = " + figure_text(f.series.peak_rate) + " at t (s) = " +
                        figure_text(f.series.peak_time_s));
        lines.push_back(corner_line(f.spectrum_grid, "the samples' spectrum"));
        // Printed only where the first point's DT had to be coarsened.
        if (f.dt_doublings > 0)
            lines.push_back(" Moment rate sampled every " + figure_text(f.dt) + " s: the first point's DT doubled " +
                            count_text(f.dt_doublings, "time", "times") +
                            ", as the file holds too few samples for a finer grid over its whole time");
        // The record's end is explained only when it departs from M0 by more than moment_agreement
        // of it, which is 1e10 N m for an M0 of 1e19.
        if (std::fabs(f.record_moment_nm - f.moment.total_nm) > moment_agreement * f.moment.total_nm)
            lines.push_back(record_moment_line(f));
    }
    // Blank lines part the figures, the findings and the readers.
    lines.push_back("");
    if (s.findings.empty()) {
        lines.push_back(" Findings: none");
    } else {
        lines.push_back(" Findings:");
        // Enumeration order, the same order the report uses.
        for (std::size_t i = 0; i < finding_kinds; ++i) {
            const auto finding = static_cast<Finding>(i);
            if (s.findings.has(finding)) lines.push_back(finding_line(f.file, finding_text(finding), s.findings.at(finding), place_of(s)));
        }
    }
    lines.push_back("");
    lines.push_back(" Readers:");
    for (const auto& [reader, verdict] : f.verdicts) {
        append_verdict_lines(lines, reader->name, reader->input, verdict);
        // A reader that cannot read the file, or that states no M0, gets no M0 line. The ratio is
        // dropped as soon as any point took --rigidity, not only when all did.
        if (verdict.moment && verdict.kind != Verdict::Kind::cannot)
            // Against a headline that rests on --rigidity, a ratio says nothing.
            lines.push_back(reader_moment_line(*verdict.moment, s.points_at_option_rigidity == 0 ? f.moment.total_nm : 0.0));
    }
    return lines;
}

std::string inspect_json(const InspectFigures& f) {
    using nlohmann::ordered_json;
    const SrfFacts& s = f.facts;
    ordered_json r;
    r["file"] = f.file;
    // Null where there is no version line, although the console prints 1.0.
    r["version"] = s.version.empty() ? ordered_json(nullptr) : ordered_json(s.version);
    r["plane_segments"] = s.plane ? ordered_json(s.plane_segments) : ordered_json(nullptr);
    r["plane_line"] = s.plane ? ordered_json(s.plane_line) : ordered_json(nullptr);
    r["points_blocks"] = s.blocks;
    r["segments"] = segments(s);
    r["points"] = s.points;
    r["points_with_slip"] = s.points_with_slip;
    r["rigidity_Pa_without_vs_den"] = f.rigidity_pa;
    r["points_at_rigidity_option"] = s.points_at_option_rigidity;
    r["moment_Nm"] = f.moment.total_nm;
    // Null where M0 is not positive.
    r["mw"] = f.moment.total_nm > 0.0 ? ordered_json(f.mw) : ordered_json(nullptr);
    const SrfLocation& where = f.location;
    r["hypocentre"] = where.known ? ordered_json{{"from", where.source},
                                                 {"lon_deg", where.hypocentre.lon_deg},
                                                 {"lat_deg", where.hypocentre.lat_deg},
                                                 {"depth_km", where.hypocentre.depth_km}}
                                  : ordered_json(nullptr);
    r["extent"] = where.extent.any ? ordered_json{{"lon_deg", {where.extent.low.lon_deg, where.extent.high.lon_deg}},
                                                  {"lat_deg", {where.extent.low.lat_deg, where.extent.high.lat_deg}},
                                                  {"depth_km", {where.extent.low.depth_km, where.extent.high.depth_km}}}
                                   : ordered_json(nullptr);
    // The timing keys are written whether or not any point slips, from the figures as they stand.
    r["first_onset_s"] = f.moment.first_onset_s;
    r["end_s"] = f.moment.end_s;
    r["duration_s"] = f.moment.end_s - f.moment.first_onset_s;
    r["moment_rate_dt_s"] = f.dt;
    r["moment_rate_dt_doublings"] = f.dt_doublings;
    r["release_5_percent_s"] = f.series.release_start_s;
    r["release_95_percent_s"] = f.series.release_end_s;
    r["centroid_time_s"] = f.series.centroid_time_s;
    r["peak_moment_rate_Nm_per_s"] = f.series.peak_rate;
    r["peak_time_s"] = f.series.peak_time_s;
    // A corner of 0 or less is written as null.
    r["corner_frequency_hz"] = f.spectrum_grid.corner_hz > 0.0 ? ordered_json(f.spectrum_grid.corner_hz) : ordered_json(nullptr);
    r["spectrum_bin_hz"] = f.spectrum_grid.df;
    r["moment_rate_file_end_Nm"] = f.record_moment_nm;
    ordered_json findings = ordered_json::array();
    for (std::size_t i = 0; i < finding_kinds; ++i) {
        const auto finding = static_cast<Finding>(i);
        if (!s.findings.has(finding)) continue;
        findings.push_back(finding_item(finding_text(finding), s.findings.at(finding), place_of(s)));
    }
    r["findings"] = findings;
    ordered_json readers = ordered_json::array();
    for (const auto& [reader, verdict] : f.verdicts) {
        ordered_json item = verdict_item(reader->name, reader->input, verdict);
        // The basis of the reader's M0, or null where it states none, added after the shared item.
        item["moment_rests_on"] = verdict.moment ? ordered_json(verdict.moment->basis) : ordered_json(nullptr);
        readers.push_back(item);
    }
    r["readers"] = readers;
    ordered_json root;
    root["srf"] = r;
    // Indented by two spaces, ending in a newline, under the single key "srf".
    return root.dump(2) + "\n";
}

}  // namespace exp_slipv

/*
 * Turns an inspection's figures, the list and its function files into console lines and the
 * report's "cmtsolution" JSON section. Both follow one order: layout, event, M0 and Mw, shared
 * places, extent, times and moment rate, the findings by kind, then each reader's verdict in the
 * order of f.verdicts. The console leaves out the time, rate, release and corner lines when no
 * source was usable, while the JSON always writes those figures and puts null for a missing event,
 * Mw, extent, solver dt or corner.
 */
#include "inspect/cmt/cmt_report.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "inspect/finding_text_lines.hpp"
#include "inspect/solver_reader.hpp"
#include "wording/corner_text.hpp"
#include "wording/count_text.hpp"
#include "wording/figure_text.hpp"
#include "wording/release_text.hpp"

namespace exp_slipv {

namespace {

// Departures below this, relative, are the rounding of the sums.
constexpr double moment_same = 1e-6;

std::string date_text(const DateTime& d) {
    char text[48];
    // Seconds take two decimals padded to width five, so 7.5 prints as "07.50".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%05.2f", d.year, d.month, d.day, d.hour, d.minute, d.second);
    return text;
}

std::string convention_text(TensorConvention c) {
    // Tensors given north, east, down are reported as turned into Harvard's r, t, p, the order
    // every CmtSource holds.
    return c == TensorConvention::ned ? "north, east, down (--convention=ned), taken to Harvard's r, t, p"
                                      : "Harvard's r up, t south, p east";
}

std::string rate_line(const CmtInspectFigures& f, const CmtList& list) {
    // A rate from the files names the step given with --dt; the other branch describes the
    // Gaussians.
    if (f.rate_from_files)
        return " Moment rate: the function files' steps times each source's M0, every " + figure_text(f.rate_dt) +
               " s (--dt, the solver's step)";
    std::string text = " Moment rate: each source's Gaussian at its time shift less the earliest (" +
                       figure_text(f.earliest_shift_s) + " s), every " + figure_text(f.rate_dt) + " s";
    text += f.solver_dt > 0.0 ? std::string(", half durations under 5 DT widened to 5 DT")
                              : std::string(" (no --dt: the grid's step stands for the solver's)");
    // A list of 14-line blocks whose rate came from Gaussians gets a hint to give --dt.
    if (list.block_lines == cmt_block_lines_with_function)
        text += "; give --dt, the solver's step, for the one the function files make";
    return text;
}

}  // namespace

std::vector<std::string> cmt_inspect_console_lines(const CmtInspectFigures& f, const CmtList& list, const FunctionFiles& functions) {
    std::vector<std::string> lines;
    // The count read whole appears only where it differs, e.g. "sources = 40, of them read whole =
    // 38".
    lines.push_back(" Blocks of " + std::to_string(list.block_lines) + " lines" +
                    (list.block_lines == cmt_block_lines_with_function ? " (a function file each)" : "") + ": lines = " +
                    std::to_string(list.lines) + ", sources = " + std::to_string(f.sources) +
                    (f.usable != f.sources ? ", of them read whole = " + std::to_string(f.usable) : std::string()));
    if (list.event) {
        const CmtEventLine& e = *list.event;
        lines.push_back(" Event (" + e.code + " line): " + date_text(e.origin) + ", mb " + figure_text(e.mb) + ", Ms " +
                        figure_text(e.ms) + (e.name.empty() ? std::string() : ", " + e.name));
        // hypocentre_line takes longitude first, then latitude and depth.
        lines.push_back(hypocentre_line({e.lon_deg, e.lat_deg, e.depth_km}, "the first PDE line"));
    }
    lines.push_back(" Tensors read in " + convention_text(f.convention) + ", dyne cm");
    lines.push_back(" M0 (N m) = " + figure_text(f.moment_nm) + ", the sum of each tensor's sqrt(sum Mij^2 / 2)");
    // Mw is formed only for a positive moment; a moment of 0 prints "none (no moment)".
    lines.push_back(" Mw = " + (f.moment_nm > 0.0 ? figure_text(moment_magnitude(f.moment_nm)) : std::string("none (no moment)")));
    // The line for shared places appears only where at least one place holds two or more sources.
    if (f.shared_places > 0)
        lines.push_back(" Places holding more than one source = " + std::to_string(f.shared_places) +
                        " (a subfault written as a source per slip direction or window): their tensors summed, M0 (N m) = " +
                        figure_text(f.summed_by_place_nm) + ", the moment of each subfault's slip vector");
    if (f.extent.any) lines.push_back(extent_line(f.extent, "sources"));
    // The lines on times, function files, rate, release, centroid, peak and corner appear only
    // with at least one usable source.
    if (f.usable > 0) {
        lines.push_back(" Time shifts (s) from " + figure_text(f.earliest_shift_s) + " to " + figure_text(f.latest_shift_s) +
                        "; half durations (s) from " + figure_text(f.least_half_s) + " to " + figure_text(f.most_half_s));
        // Shown where any block names a file or says reuse.
        if (functions.files + functions.reused > 0)
            lines.push_back(" Function files = " + std::to_string(functions.files) +
                            (functions.read_from.empty() ? std::string() : ", opened from " + functions.read_from) +
                            ", the longest " + count_text(static_cast<std::uint64_t>(functions.longest), "value", "values") +
                            "; blocks that reuse source 1's = " + std::to_string(functions.reused));
        lines.push_back(rate_line(f, list));
        lines.push_back(release_line(f.series));
        lines.push_back(" Centroid time (s) = " + figure_text(f.series.centroid_time_s));
        lines.push_back(" Peak moment rate (N m/s) = " + figure_text(f.series.peak_rate) + " at t (s) = " +
                        figure_text(f.series.peak_time_s));
        lines.push_back(corner_line(f.spectrum_grid, "the samples' spectrum"));
    }
    lines.push_back("");
    if (list.findings.empty()) {
        lines.push_back(" Findings: none");
    } else {
        lines.push_back(" Findings:");
        // Kinds are walked by index, so findings print in the order of the enum, not of the lines
        // where they fell.
        for (std::size_t i = 0; i < cmt_finding_kinds; ++i) {
            const auto finding = static_cast<CmtFinding>(i);
            if (list.findings.has(finding)) lines.push_back(finding_line(f.file, cmt_finding_text(finding), list.findings.at(finding)));
        }
    }
    lines.push_back("");
    lines.push_back(" Readers:");
    for (const auto& [reader, verdict] : f.verdicts) {
        append_verdict_lines(lines, reader->name, reader->input, verdict);
        // A reader's moment is shown unless its verdict is cannot. Its ratio to the tensors' M0 is
        // added only past one part in a million: 1.02e19 against 1.00e19 adds "1.02 of the
        // tensors' M0", while 1.0000001e19 adds nothing.
        if (verdict.moment && verdict.kind != Verdict::Kind::cannot) {
            const ReaderMoment& m = *verdict.moment;
            std::string line = "   M0 (N m) = " + figure_text(m.nm) +
                               (m.nm > 0.0 ? ", Mw " + figure_text(moment_magnitude(m.nm)) : std::string()) + ": " + m.basis;
            // The moment_nm > 0 test comes first, so the division never runs on a moment of 0.
            if (f.moment_nm > 0.0 && std::fabs(m.nm / f.moment_nm - 1.0) > moment_same)
                line += ", " + figure_text(m.nm / f.moment_nm) + " of the tensors' M0";
            lines.push_back(line);
        }
    }
    return lines;
}

std::string cmt_inspect_json(const CmtInspectFigures& f, const CmtList& list, const FunctionFiles& functions) {
    using nlohmann::ordered_json;
    // ordered_json keeps keys in the order they are set, so the report's fields follow the
    // console's order.
    ordered_json r;
    r["file"] = f.file;
    r["convention"] = f.convention == TensorConvention::ned ? "ned" : "harvard";
    r["block_lines"] = list.block_lines;
    r["lines"] = list.lines;
    r["sources"] = f.sources;
    r["sources_read_whole"] = f.usable;
    if (list.event) {
        const CmtEventLine& e = *list.event;
        r["event"] = {{"code", e.code},       {"origin", date_text(e.origin)}, {"lat_deg", e.lat_deg}, {"lon_deg", e.lon_deg},
                      {"depth_km", e.depth_km}, {"mb", e.mb},                  {"ms", e.ms},           {"name", e.name}};
    } else {
        // An explicit null keeps the key present where the list has no readable PDE line.
        r["event"] = nullptr;
    }
    r["moment_Nm"] = f.moment_nm;
    // Mw is null where the moment is 0, as on the console.
    r["mw"] = f.moment_nm > 0.0 ? ordered_json(moment_magnitude(f.moment_nm)) : ordered_json(nullptr);
    r["places_with_several_sources"] = f.shared_places;
    r["moment_of_tensors_summed_by_place_Nm"] = f.summed_by_place_nm;
    r["extent"] = f.extent.any ? ordered_json{{"lon_deg", {f.extent.low.lon_deg, f.extent.high.lon_deg}},
                                              {"lat_deg", {f.extent.low.lat_deg, f.extent.high.lat_deg}},
                                              {"depth_km", {f.extent.low.depth_km, f.extent.high.depth_km}}}
                               : ordered_json(nullptr);
    // Written as two-element arrays, low then high.
    r["time_shift_s"] = {f.earliest_shift_s, f.latest_shift_s};
    r["half_duration_s"] = {f.least_half_s, f.most_half_s};
    r["function_files"] = functions.files;
    r["reused_functions"] = functions.reused;
    r["function_values_longest"] = functions.longest;
    // A solver dt of 0 means none was given and is written as null.
    r["solver_dt_s"] = f.solver_dt > 0.0 ? ordered_json(f.solver_dt) : ordered_json(nullptr);
    r["moment_rate_from"] = f.rate_from_files ? "function files" : "gaussians";
    r["moment_rate_dt_s"] = f.rate_dt;
    r["release_5_percent_s"] = f.series.release_start_s;
    r["release_95_percent_s"] = f.series.release_end_s;
    r["centroid_time_s"] = f.series.centroid_time_s;
    r["peak_moment_rate_Nm_per_s"] = f.series.peak_rate;
    r["peak_time_s"] = f.series.peak_time_s;
    // A corner of 0 counts as none found.
    r["corner_frequency_hz"] = f.spectrum_grid.corner_hz > 0.0 ? ordered_json(f.spectrum_grid.corner_hz) : ordered_json(nullptr);
    ordered_json findings = ordered_json::array();
    // Findings go in the order of their kinds, each with its text and record.
    for (std::size_t i = 0; i < cmt_finding_kinds; ++i) {
        const auto finding = static_cast<CmtFinding>(i);
        if (!list.findings.has(finding)) continue;
        findings.push_back(finding_item(cmt_finding_text(finding), list.findings.at(finding)));
    }
    r["findings"] = findings;
    ordered_json readers = ordered_json::array();
    for (const auto& [reader, verdict] : f.verdicts) {
        const ordered_json item = verdict_item(reader->name, reader->input, verdict);
        readers.push_back(item);
    }
    r["readers"] = readers;
    ordered_json root;
    root["cmtsolution"] = r;
    // The section is nested under "cmtsolution", indented two spaces and ended with a newline.
    return root.dump(2) + "\n";
}

}  // namespace exp_slipv

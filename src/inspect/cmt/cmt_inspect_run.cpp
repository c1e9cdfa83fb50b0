/*
 * Runs the inspection of a CMTSOLUTION list. It first checks that every output file can be
 * written, then reads the list, sums the figures of its usable sources, forms the moment rate from
 * the function files or from the sources' Gaussians, and lets each CMT reader judge the list. It
 * then prints the console summary and writes the moment rate, its spectrum, the sources and, with
 * --report, a JSON report, holding the replacements so that they take effect together.
 */
#include "inspect/cmt/cmt_inspect_run.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "inspect/cmt/cmt_report.hpp"
#include "inspect/cmt/list_moment_rate.hpp"
#include "inspect/cmt/sources_file.hpp"
#include "moment/corner_fit.hpp"
#include "moment/moment_rate_files.hpp"
#include "run/file_mode_parts.hpp"
#include "run/report_file.hpp"
#include "textio/byte_output.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

namespace {

constexpr int console = textio::output_unit;
// Unit numbers on which each output file is opened for writing.
constexpr int moment_rate_unit = 41;
constexpr int moment_spectrum_unit = 42;
constexpr int sources_unit = 43;
// Exit status passed to refuse_file when the list or its function files cannot be turned into a
// moment rate.
constexpr int status_unusable_list = 65;
constexpr const char* rate_file_name = "Exp_Inspect_MomentRate.csv";
constexpr const char* spectrum_file_name = "Exp_Inspect_MomentRate_Amp.csv";
constexpr const char* inspect_report_name = "Exp_Inspect_Report.json";

void say(const std::string& line) { textio::write_bytes(console, line + "\n"); }

std::vector<OutputFile> output_files(const InspectOptions& o) {
    std::vector<OutputFile> files = {{moment_rate_unit, rate_file_name, "Moment-rate function is stored in"},
                                     {moment_spectrum_unit, spectrum_file_name, "Its amplitude spectrum is stored in"},
                                     {sources_unit, inspect_sources_file_name, "The sources are stored in"}};
    // The report joins the list only with --report, so without it neither the writability check
    // nor the announcement names it.
    if (o.report) files.push_back({report_unit, inspect_report_name, "The report is stored in"});
    return files;
}

// The figures of the sources read whole.
void describe_sources(const CmtList& list, CmtInspectFigures& f) {
    // sources counts every block and usable only the blocks read without failure; every other
    // figure comes from the usable ones alone.
    f.sources = list.sources.size();
    for (const CmtSource& s : list.sources) {
        if (!s.usable) continue;
        // The first usable source seeds the extremes and later ones widen them with min and max,
        // so the figures' starting values never enter.
        const bool first = f.usable++ == 0;
        f.moment_nm += s.moment_nm;
        f.extent.add({s.lon_deg, s.lat_deg, s.depth_km});
        f.earliest_shift_s = first ? s.time_shift_s : std::min(f.earliest_shift_s, s.time_shift_s);
        f.latest_shift_s = first ? s.time_shift_s : std::max(f.latest_shift_s, s.time_shift_s);
        f.least_half_s = first ? s.half_duration_s : std::min(f.least_half_s, s.half_duration_s);
        f.most_half_s = first ? s.half_duration_s : std::max(f.most_half_s, s.half_duration_s);
    }
}

// Each place's tensors summed: a subfault split into a source per slip
// direction has the moment of its slip vector, not the sum of its parts'.
void sum_by_place(const CmtList& list, CmtInspectFigures& f) {
    // Keyed by latitude, longitude and depth exactly as read, so two sources that differ by a
    // rounding count as separate places.
    std::map<std::array<double, 3>, std::pair<HarvardTensor, std::size_t>> places;
    for (const CmtSource& s : list.sources) {
        if (!s.usable) continue;
        // operator[] value-initializes the sum and count for a new place; each usable source then
        // adds its six components.
        auto& [sum, count] = places[{s.lat_deg, s.lon_deg, s.depth_km}];
        sum = {sum.mrr + s.tensor.mrr, sum.mtt + s.tensor.mtt, sum.mpp + s.tensor.mpp,
               sum.mrt + s.tensor.mrt, sum.mrp + s.tensor.mrp, sum.mtp + s.tensor.mtp};
        ++count;
    }
    for (const auto& [place, summed] : places) {
        // For example, parts of 3e18 and 4e18 N·m with perpendicular slips on one plane add here
        // to 5e18, against 7e18 in moment_nm.
        f.summed_by_place_nm += scalar_moment(summed.first) / dyne_cm_per_newton_metre;
        // shared_places counts the places that hold more than one usable source.
        if (summed.second > 1) ++f.shared_places;
    }
}

}  // namespace

void inspect_cmt_list(const InspectOptions& o, const ReadBytes& read) {
    const std::vector<OutputFile> files = output_files(o);
    // Done before reading, so an unwritable directory stops the run before any work is done.
    check_outputs_writable(o.output_dir, files);

    CmtInspectFigures figures;
    figures.file = o.srf_path;
    figures.convention = o.convention;
    figures.solver_dt = o.dt;
    CmtList list;
    try {
        list = read_cmt_list(read, {o.convention, o.dt});
    } catch (const ModelReadFailure& failure) {
        // A ModelReadFailure from the reading goes to fail_reading; problems within the list are
        // findings and do not throw.
        fail_reading(failure);
    }
    describe_sources(list, figures);
    sum_by_place(list, figures);

    // The moment rate the solver forms: from the function files where the
    // blocks name them and its step is known, else the Gaussians.
    MomentRate rate;
    FunctionFiles functions;
    try {
        functions = read_function_files(list, o.srf_path, o.dt);
        // The files are used only with 14-line blocks, a positive --dt and a non-empty rate; with
        // no usable source and no files, rate stays default-constructed.
        figures.rate_from_files = list.block_lines == cmt_block_lines_with_function && o.dt > 0.0 && !functions.rate.rate.empty();
        if (figures.rate_from_files)
            rate = std::move(functions.rate);
        else if (figures.usable > 0)
            rate = list_gaussians(list, o.dt, o.threads).rate;
    } catch (const ModelError& error) {
        // A ModelError from either the function files or the Gaussians refuses the list with
        // status 65.
        refuse_file(o.srf_path, error, status_unusable_list);
    }
    figures.rate_dt = rate.dt;
    figures.series = series_figures(rate);
    // The spectrum takes the series figures, so series_figures must run first.
    const MomentSpectrum spectrum = padded_sampled_spectrum(rate, figures.series);
    figures.spectrum_grid.df = spectrum.df;
    figures.spectrum_grid.corner_hz = spectrum.corner_hz;
    // Each reader judges the same list, function files and step, and its verdict is kept beside it
    // for the console and the report.
    for (const CmtReader* reader : cmt_readers()) figures.verdicts.emplace_back(reader, reader->judge({list, functions, o.dt}));

    say("");
    say(" CMTSOLUTION list " + o.srf_path);
    say("");
    for (const std::string& text : cmt_inspect_console_lines(figures, list, functions)) say(text);
    say("");
    // The outputs are announced before any of them is written.
    announce_outputs(o.output_dir, files);
    say("");

    // The files are replaced together at the end, or none of them.
    textio::hold_replacements();
    write_moment_rate_file(moment_rate_unit, output_path(o.output_dir, rate_file_name), rate);
    write_moment_spectrum_file(moment_spectrum_unit, output_path(o.output_dir, spectrum_file_name), spectrum);
    write_sources_file(sources_unit, output_path(o.output_dir, inspect_sources_file_name), list, o.threads);
    if (o.report) {
        textio::open_unit_replacing(report_unit, output_path(o.output_dir, inspect_report_name));
        textio::write_bytes(report_unit, cmt_inspect_json(figures, list, functions));
        textio::close_unit(report_unit);
    }
    textio::commit_replacements();
}

}  // namespace exp_slipv

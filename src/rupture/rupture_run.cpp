/*
 * Runs the rupture command. It parses the command line and checks any projection, then, in file
 * mode, checks that every output can be written before it reads and plans the model. It announces
 * the model and its files, then writes the SRFs, the CMTSOLUTION lists, the moment-rate and
 * spectrum files, the subfaults CSV, the Gaussian comparison and the optional JSON report. Every
 * write between hold_replacements and commit_replacements replaces its named file only at the
 * commit, so the files appear together. run_rupture reads files[i] as the i-th SRF, which ties it
 * to the order output_files builds.
 */
#include "rupture/rupture_run.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "binary/nrf_output.hpp"
#include "command_line/option_parsing.hpp"
#include "command_line/program_identity.hpp"
#include "run/file_mode_parts.hpp"
#include "model/model_error.hpp"
#include "run/program_messages.hpp"
#include "run/report_file.hpp"
#include "wording/count_text.hpp"
#include "rupture/cmtsolution_output.hpp"
#include "rupture/moment_rate.hpp"
#include "moment/moment_rate_files.hpp"
#include "rupture/pulse_plan.hpp"
#include "rupture/rupture_report.hpp"
#include "rupture/rupture_steps.hpp"
#include "rupture/srf_output.hpp"
#include "rupture/subfaults_file.hpp"
#include "source/shape.hpp"
#include "srf/plane_geometry.hpp"
#include "textio/byte_output.hpp"
#include "textio/run_frame.hpp"
#include "textio/units.hpp"
#include "wording/figure_text.hpp"

#ifndef EXP_SLIPV_VERSION
#error "EXP_SLIPV_VERSION must be defined by the build"
#endif

namespace exp_slipv {

namespace {

// Fixed unit numbers per output; SRF units count up from first_srf_unit and CMTSOLUTION list units
// from first_list_unit, one per layout, in both output_files and run_rupture.
constexpr int console = textio::output_unit;
constexpr int first_srf_unit = 31;
constexpr int moment_rate_unit = 41;
constexpr int moment_spectrum_unit = 42;
constexpr int subfaults_unit = 43;
constexpr int first_list_unit = 45;
constexpr int function_folder_unit = 47;
constexpr int cmt_rate_unit = 48;
constexpr int cmt_spectrum_unit = 49;
// The rupture's own report, so that a rupture run in a single pulse's
// folder keeps that pulse's report.
constexpr const char* rupture_report_file_name = "Exp_Rupture_Report.json";
// The pulses the transcript names one by one; the rest are counted.
constexpr std::size_t pulses_named = 8;

// Every console line goes through here with its newline added; warnings go to the error unit
// instead.
void say(const std::string& line) { textio::write_bytes(console, line + "\n"); }

std::string path_of(const RuptureOptions& o, std::string_view file) { return output_path(o.output_dir, file); }

// Reports a model error against the model path with status_bad_model and does not return.
[[noreturn]] void refuse_model(const RuptureOptions& o, const ModelError& error) {
    refuse_file(o.model_path, error, status_bad_model);
}


// Counts subfaults with slip and groups subfaults by the Source pointer they share. For example,
// pulses A, A, B, A give [(A, 3), (B, 1)], listed in order of first use.
void announce_model(const RuptureOptions& o, const RuptureModel& model, double dt) {
    std::size_t with_slip = 0;
    // In order of first use; a model may give every subfault a pulse of
    // its own, so each is found by its index, not by a search.
    std::vector<std::pair<const Source*, std::size_t>> pulses;
    std::unordered_map<const Source*, std::size_t> index;
    for (const Subfault& s : model.subfaults) {
        // A bool adds 1 only for positive slip; zero, negative or NaN slip adds nothing.
        with_slip += s.slip_m > 0.0;
        // A pointer seen before keeps its first index; a new one takes the next index in pulses.
        const auto [at, added] = index.emplace(s.source.get(), pulses.size());
        if (added) pulses.emplace_back(s.source.get(), 0);
        ++pulses[at->second].second;
    }
    say("");
    say(" Rupture from " + o.model_path + " (" + model.format + ")");
    say("");
    say(" Subfaults = " + std::to_string(model.subfaults.size()) + ", with slip = " + std::to_string(with_slip) +
        ", segments = " + std::to_string(model.segments.size()));
    // Samples read from the file are each point's own, as a decision says.
    if (model.recorded_dt > 0.0) pulses.clear();
    for (std::size_t i = 0; i < pulses.size() && i < pulses_named; ++i)
        say(" Pulse " + describe_pulse(*pulses[i].first) + ": " + count_text(pulses[i].second, "subfault", "subfaults"));
    // With 11 pulses, 8 are named and this adds "... and 3 other pulses".
    if (pulses.size() > pulses_named)
        say(" ... and " + count_text(pulses.size() - pulses_named, "other pulse", "other pulses"));
    // A decision is prefixed with its line only when that line is above 0.
    for (const ModelDecision& d : model.decisions) say(" " + (d.line > 0 ? "line " + std::to_string(d.line) + ": " : std::string()) + d.text);
    say(" dt(s) = " + short_number(dt));
    say("");
}

// The run's files in the order the transcript names them: the SRFs first,
// a layout each.
std::vector<OutputFile> output_files(const RuptureOptions& o) {
    std::vector<OutputFile> files;
    // The SRFs must stay first: run_rupture indexes files[i] by layout number to find each SRF's
    // unit and name.
    for (std::size_t i = 0; i < o.layouts.size(); ++i)
        files.push_back({first_srf_unit + static_cast<int>(i), std::string(o.layouts[i]->file_name),
                         std::string(o.layouts[i]->kind) + " for " + std::string(o.layouts[i]->reader) + " is stored in"});
    for (std::size_t i = 0; i < o.point_layouts.size(); ++i) {
        const PointSourceLayout& layout = *o.point_layouts[i];
        files.push_back({first_list_unit + static_cast<int>(i), std::string(layout.file_name),
                         "CMTSOLUTION list for " + std::string(layout.reader) + " is stored in"});
        if (layout.external_functions)
            files.push_back({function_folder_unit, std::string(function_folder_name), "Their moment functions are stored in", true});
    }
    files.push_back({moment_rate_unit, moment_rate_file_name, "Moment-rate function is stored in"});
    files.push_back({moment_spectrum_unit, moment_spectrum_file_name, "Its amplitude spectrum is stored in"});
    files.push_back({subfaults_unit, subfaults_file_name, "The subfaults are stored in"});
    // The two comparison files are listed only when a point layout is asked, the same condition
    // under which run_rupture plans cmt and calls compare_gaussians.
    if (!o.point_layouts.empty()) {
        files.push_back({cmt_rate_unit, cmt_moment_rate_file_name, "The Gaussians' moment rate beside it is stored in"});
        files.push_back({cmt_spectrum_unit, cmt_spectrum_file_name, "Their spectrum beside the model's is stored in"});
    }
    if (o.report) files.push_back({report_unit, rupture_report_file_name, "The report is stored in"});
    return files;
}

// Values the model seldom means, on standard error; the run goes on.
void warn_of_implausible_values(const std::vector<std::string>& warnings) {
    for (const std::string& text : warnings) textio::write_bytes(textio::error_unit, std::string(program_name) + ": warning: " + text + "\n");
}

// The callbacks capture plans and model by reference, so the content must not outlive them; in
// run_rupture both live in planned until the end.
SrfContent srf_content(const RuptureOptions& o, const RuptureModel& model, const std::vector<SegmentLayout>& segments,
                       const PulsePlans& plans) {
    SrfContent content;
    content.model = &model;
    content.dt = plans.dt();
    for (const SegmentLayout& segment : segments) content.planes.push_back(segment.plane);
    content.provenance = {"written by exp-slipv " EXP_SLIPV_VERSION, "command: " + o.command};
    content.projection = o.projection;
    content.shift_onsets = o.shift_onsets;
    // The point index is the subfault index; along and across are filled for that one subfault.
    content.samples = [&plans, &model](std::size_t point, std::vector<double>& along, std::vector<double>& across) {
        plans.samples(model.subfaults[point], along);
        plans.across_samples(model.subfaults[point], across);
    };
    content.sample_count = [&plans, &model](std::size_t point) {
        return static_cast<std::size_t>(plans.sample_count(model.subfaults[point]));
    };
    return content;
}

void run_rupture(const RuptureOptions& o) {
    // Files are listed and checked writable before the model is read, so an unwritable output
    // fails before any planning work.
    const std::vector<OutputFile> files = output_files(o);
    check_outputs_writable(o.output_dir, files);
    PlannedRupture planned;
    // A model that cannot be used ends through refuse_model; a file that cannot be read goes to
    // fail_reading.
    try {
        planned = plan_rupture(o);
    } catch (const ModelError& error) {
        refuse_model(o, error);
    } catch (const ModelReadFailure& failure) {
        fail_reading(failure);
    }
    const RuptureModel& model = planned.model;
    // plan_rupture emplaces plans before any check that can throw, so a returned plan always holds
    // them.
    const PulsePlans& plans = *planned.plans;
    warn_of_implausible_values(planned.warnings);
    announce_model(o, model, planned.dt);
    announce_outputs(o.output_dir, files);
    say("");

    // The files are replaced together at the end, or none of them.
    textio::hold_replacements();
    const SrfContent content = srf_content(o, model, planned.segments, plans);
    for (std::size_t i = 0; i < o.layouts.size(); ++i)
        write_srf(files[i].unit, path_of(o, files[i].name), content, *o.layouts[i], o.threads);
    std::optional<CmtPlan> cmt;
    if (!o.point_layouts.empty()) cmt.emplace(plan_cmtsolution(model, plans, planned.hypocentre, o.cmt, o.model_path, o.threads));
    for (std::size_t i = 0; i < o.point_layouts.size(); ++i)
        write_cmtsolution({first_list_unit + static_cast<int>(i), path_of(o, o.point_layouts[i]->file_name), function_folder_unit,
                           path_of(o, function_folder_name)},
                          *cmt, *o.point_layouts[i], {model, plans, o.cmt, o.threads});

    // The moment rate is computed once and reused by the figures, the spectrum and the Gaussian
    // comparison.
    const MomentRate rate = moment_rate(model, plans, o.threads);
    write_moment_rate_file(moment_rate_unit, path_of(o, moment_rate_file_name), rate);
    const MomentFigures moment = moment_figures(model, plans, rate);
    // This needs moment.series, so it must follow moment_figures.
    const MomentSpectrum spectrum = moment_spectrum(model, rate, moment.series, o.threads);
    write_moment_spectrum_file(moment_spectrum_unit, path_of(o, moment_spectrum_file_name), spectrum);
    write_subfaults_file(subfaults_unit, path_of(o, subfaults_file_name), model, planned.segments, plans, o.threads);
    if (cmt)
        compare_gaussians({cmt_rate_unit, path_of(o, cmt_moment_rate_file_name), cmt_spectrum_unit, path_of(o, cmt_spectrum_file_name)},
                          *cmt, model, rate, spectrum, o.threads);

    RuptureFigures figures = rupture_report_figures(o, planned, moment, spectrum);
    if (cmt) figures.cmtsolution = cmt->figures;
    if (o.report) {
        // The report is written on report_unit inside the held replacements, so it is replaced
        // together with the other files.
        textio::open_unit_replacing(report_unit, path_of(o, rupture_report_file_name));
        textio::write_bytes(report_unit, rupture_json(figures));
        textio::close_unit(report_unit);
    }
    textio::commit_replacements();
    // The summary is printed only after the commit, so it appears once the files are in place.
    for (const std::string& text : rupture_console_lines(figures)) say(text);
}

}  // namespace

// Help, version and usage errors return at once; only the run action goes on.
int rupture_main(int argc, char** argv) {
    const RuptureCommandLine line = parse_rupture_command_line(argc, argv);
    switch (line.action) {
        case RuptureCommandLine::Action::help: return print_information(rupture_help_text());
        case RuptureCommandLine::Action::version: return print_information(version_text());
        case RuptureCommandLine::Action::usage_error: return report_usage_error(line.error, "rupture");
        case RuptureCommandLine::Action::run: break;
    }
    // PROJ judges the projection before any work: a CRS it cannot use is a
    // usage error like any other value.
    if (!line.options.projection.empty())
        if (const std::optional<std::string> problem = projection_problem(line.options.projection))
            return report_usage_error(refused("projection", line.options.projection, *problem), "rupture");
    run_file_mode(argc, argv, [&line] { run_rupture(line.options); });
}

}  // namespace exp_slipv

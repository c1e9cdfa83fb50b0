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
#include "model/plausibility.hpp"
#include "run/program_messages.hpp"
#include "run/report_file.hpp"
#include "wording/count_text.hpp"
#include "rupture/cmtsolution_output.hpp"
#include "rupture/moment_rate.hpp"
#include "moment/moment_rate_files.hpp"
#include "rupture/pulse_plan.hpp"
#include "rupture/rupture_report.hpp"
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

void say(const std::string& line) { textio::write_bytes(console, line + "\n"); }

std::string path_of(const RuptureOptions& o, std::string_view file) { return output_path(o.output_dir, file); }

[[noreturn]] void refuse_model(const RuptureOptions& o, const ModelError& error) {
    refuse_file(o.model_path, error, status_bad_model);
}


// The step of the samples: --dt where given, else an SRF's own DT (its
// samples carried as written), else the default.  Samples resampled to a
// step of their own are said.
double sampling_step(const RuptureOptions& o, RuptureModel& model) {
    if (model.recorded_dt == 0.0) return o.dt;
    const bool one_dt = model.recorded_dt_differs_at == 0;
    if (!o.dt_given && !one_dt)
        throw ModelError{model.recorded_dt_differs_at, "a DT other than the first point's " + short_number(model.recorded_dt) +
                                                           " s: give --dt to resample every point to one step"};
    if (!o.dt_given || (o.dt == model.recorded_dt && one_dt)) {
        model.decide(0, "pulse", "the samples carried over as written, at their DT " + short_number(model.recorded_dt) + " s");
        return model.recorded_dt;
    }
    model.decide(0, "pulse", "the samples resampled from DT " + short_number(model.recorded_dt) + " s" +
                                 (one_dt ? "" : " (and others)") + " to --dt " + short_number(o.dt) +
                                 " s, on the straight lines between them");
    return o.dt;
}

void announce_model(const RuptureOptions& o, const RuptureModel& model, double dt) {
    std::size_t with_slip = 0;
    // In order of first use; a model may give every subfault a pulse of
    // its own, so each is found by its index, not by a search.
    std::vector<std::pair<const Source*, std::size_t>> pulses;
    std::unordered_map<const Source*, std::size_t> index;
    for (const Subfault& s : model.subfaults) {
        with_slip += s.slip_m > 0.0;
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
    if (pulses.size() > pulses_named)
        say(" ... and " + count_text(pulses.size() - pulses_named, "other pulse", "other pulses"));
    for (const ModelDecision& d : model.decisions) say(" " + (d.line > 0 ? "line " + std::to_string(d.line) + ": " : std::string()) + d.text);
    say(" dt(s) = " + short_number(dt));
    say("");
}

// The run's files in the order the transcript names them: the SRFs first,
// a layout each.
std::vector<OutputFile> output_files(const RuptureOptions& o) {
    std::vector<OutputFile> files;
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
    if (!o.point_layouts.empty()) {
        files.push_back({cmt_rate_unit, cmt_moment_rate_file_name, "The Gaussians' moment rate beside it is stored in"});
        files.push_back({cmt_spectrum_unit, cmt_spectrum_file_name, "Their spectrum beside the model's is stored in"});
    }
    if (o.report) files.push_back({report_unit, rupture_report_file_name, "The report is stored in"});
    return files;
}

// A layout whose reader cannot take slip across the rake is refused for a
// model that has it, before any file is written.
void check_layouts_take_slip(const RuptureOptions& o, const RuptureModel& model) {
    const auto two = std::find_if(model.subfaults.begin(), model.subfaults.end(), [](const Subfault& s) { return !s.directions.empty(); });
    if (two == model.subfaults.end()) return;
    for (const SrfLayout* layout : o.layouts)
        if (!layout->takes_across)
            refuse_model(o, ModelError{two->line, "slip in two directions (" + model.two_directions + ") cannot go to --export=" +
                                                      std::string(layout->name) + ": " + std::string(layout->across_problem) +
                                                      "; srf and srf-seissol carry it"});
}

// --shift-onsets, on record: the files in mesh coordinates begin at 0.
void say_onset_shift(RuptureModel& model) {
    if (model.subfaults.empty()) return;
    const auto earliest = std::min_element(model.subfaults.begin(), model.subfaults.end(),
                                           [](const Subfault& a, const Subfault& b) { return a.onset_s < b.onset_s; });
    // Where the earliest is already 0 nothing moves, and nothing is said.
    if (earliest->onset_s == 0.0) return;
    const bool earlier = earliest->onset_s > 0.0;
    model.decide(0, "onsets", "the NRF's onsets moved " + short_number(std::fabs(earliest->onset_s)) +
                                  (earlier ? " s earlier" : " s later") + ", so that the earliest is 0 (--shift-onsets)");
}

// Values the model seldom means, on standard error; the run goes on.
std::vector<std::string> warn_of_implausible_values(const RuptureOptions& o, const RuptureModel& model) {
    std::vector<std::string> texts;
    for (const Implausible& item : implausible_values(model)) {
        texts.push_back(implausible_text(o.model_path, item));
        textio::write_bytes(textio::error_unit, std::string(program_name) + ": warning: " + texts.back() + "\n");
    }
    return texts;
}

SrfContent srf_content(const RuptureOptions& o, const RuptureModel& model, const std::vector<SegmentLayout>& segments,
                       const PulsePlans& plans) {
    SrfContent content;
    content.model = &model;
    content.dt = plans.dt();
    for (const SegmentLayout& segment : segments) content.planes.push_back(segment.plane);
    content.provenance = {"written by exp-slipv " EXP_SLIPV_VERSION, "command: " + o.command};
    content.projection = o.projection;
    content.shift_onsets = o.shift_onsets;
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
    const std::vector<OutputFile> files = output_files(o);
    check_outputs_writable(o.output_dir, files);
    RuptureModel model;
    try {
        model = read_model(o.model_path, o.defaults);
    } catch (const ModelError& error) {
        refuse_model(o, error);
    } catch (const ModelReadFailure& failure) {
        fail_reading(failure);
    }
    std::optional<PulsePlans> plans;
    double dt = o.dt;
    try {
        dt = sampling_step(o, model);
        plans.emplace(model, dt, o.threads);
        check_moment_rate_extent(model, *plans);
    } catch (const ModelError& error) {
        refuse_model(o, error);
    }

    check_layouts_take_slip(o, model);
    if (o.shift_onsets) say_onset_shift(model);
    const std::vector<std::string> warnings = warn_of_implausible_values(o, model);
    announce_model(o, model, dt);
    announce_outputs(o.output_dir, files);
    say("");

    // The files are replaced together at the end, or none of them.
    textio::hold_replacements();
    const std::vector<SegmentLayout> segments = lay_out_segments(model);
    const SrfContent content = srf_content(o, model, segments, *plans);
    for (std::size_t i = 0; i < o.layouts.size(); ++i)
        write_srf(files[i].unit, path_of(o, files[i].name), content, *o.layouts[i], o.threads);
    const RuptureHypocentre hypocentre = rupture_hypocentre(model, segments);
    std::optional<CmtPlan> cmt;
    if (!o.point_layouts.empty()) cmt.emplace(plan_cmtsolution(model, *plans, hypocentre, o.cmt, o.model_path, o.threads));
    for (std::size_t i = 0; i < o.point_layouts.size(); ++i)
        write_cmtsolution({first_list_unit + static_cast<int>(i), path_of(o, o.point_layouts[i]->file_name), function_folder_unit,
                           path_of(o, function_folder_name)},
                          *cmt, *o.point_layouts[i], {model, *plans, o.cmt, o.threads});

    const MomentRate rate = moment_rate(model, *plans, o.threads);
    write_moment_rate_file(moment_rate_unit, path_of(o, moment_rate_file_name), rate);
    const MomentFigures moment = moment_figures(model, *plans, rate);
    const MomentSpectrum spectrum = moment_spectrum(model, rate, moment.series, o.threads);
    write_moment_spectrum_file(moment_spectrum_unit, path_of(o, moment_spectrum_file_name), spectrum);
    write_subfaults_file(subfaults_unit, path_of(o, subfaults_file_name), model, segments, *plans, o.threads);
    if (cmt)
        compare_gaussians({cmt_rate_unit, path_of(o, cmt_moment_rate_file_name), cmt_spectrum_unit, path_of(o, cmt_spectrum_file_name)},
                          *cmt, model, rate, spectrum, o.threads);

    RuptureFigures figures = rupture_figures(model, *plans, moment, spectrum);
    figures.warnings = warnings;
    figures.hypocentre = hypocentre;
    if (cmt) figures.cmtsolution = cmt->figures;
    for (const SrfLayout* layout : o.layouts)
        if (layout->reader_rigidity_pa > 0.0)
            figures.reader_moments.push_back({std::string(layout->reader), layout->reader_rigidity_pa,
                                              reader_moment(model, layout->reader_rigidity_pa)});
    if (o.report) {
        textio::open_unit_replacing(report_unit, path_of(o, rupture_report_file_name));
        textio::write_bytes(report_unit, rupture_json(figures));
        textio::close_unit(report_unit);
    }
    textio::commit_replacements();
    for (const std::string& text : rupture_console_lines(figures)) say(text);
}

}  // namespace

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

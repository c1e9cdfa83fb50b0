/*
 * Runs the inspect command: it parses the command line and, for a run, checks that the output
 * folder can take every file, reads the SRF (text or a binary file read back as text) in one pass,
 * prints the figures, and writes the moment rate, its spectrum, the points and, with --report, the
 * JSON report. The reading's other endings go through ReadingEnds: an unreadable SRF or a failed
 * read ends the program, an NRF without --projection ends it with a usage error, and a CMT list is
 * handed to inspect_cmt_list. All files are written between hold_replacements and
 * commit_replacements, so they are replaced together.
 */
#include "inspect/inspect_run.hpp"

#include "binary/binary_srf_text.hpp"
#include "command_line/program_identity.hpp"
#include "run/file_mode_parts.hpp"
#include "inspect/inspect_command_line.hpp"
#include "inspect/inspect_report.hpp"
#include "inspect/cmt/cmt_inspect_run.hpp"
#include "inspect/points_file.hpp"
#include "inspect/srf_file.hpp"
#include "inspect/srf_reading.hpp"
#include "model/model_error.hpp"
#include "moment/moment_rate_files.hpp"
#include "run/program_messages.hpp"
#include "run/report_file.hpp"
#include "textio/byte_output.hpp"
#include "textio/run_frame.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

namespace {

constexpr int console = textio::output_unit;
constexpr int moment_rate_unit = 41;
constexpr int moment_spectrum_unit = 42;
constexpr int points_unit = 43;
// Exit status that refuse_srf passes to refuse_file when the SRF's contents are refused as a
// model.
constexpr int status_unreadable_srf = 65;
// Names of the inspector's own, so that inspecting a rupture's SRF in its
// folder keeps the rupture's moment-rate files and report.
constexpr const char* inspect_rate_file_name = "Exp_Inspect_MomentRate.csv";
constexpr const char* inspect_spectrum_file_name = "Exp_Inspect_MomentRate_Amp.csv";
constexpr const char* inspect_report_file_name = "Exp_Inspect_Report.json";

// Each line goes to the console unit with its newline appended.
void say(const std::string& line) { textio::write_bytes(console, line + "\n"); }

std::string path_of(const InspectOptions& o, std::string_view file) { return output_path(o.output_dir, file); }

// Names the SRF's path with the error and never returns, so the caller writes nothing after it.
[[noreturn]] void refuse_srf(const InspectOptions& o, const ModelError& error) {
    refuse_file(o.srf_path, error, status_unreadable_srf);
}

// A binary file in the transcript's first line.
std::string binary_words(BinaryKind kind) {
    // Only called for a binary reading; any kind other than nrf is worded as SW4's binary SRF.
    if (kind == BinaryKind::nrf)
        return " (SeisSol's NRF, netCDF-4: read as the SRF text it holds, its centres placed by --projection, "
               "mu as VS^2 DEN at 2.7 g/cm^3; the findings name its points)";
    return " (SW4's binary SRF, HDF5: read as the SRF text it holds; the findings name its points)";
}

// An NRF's centres are in its mesh's projection, which only the user knows.
[[noreturn]] void need_projection(const InspectOptions& o) {
    // The usage error goes to the error unit and the run is abandoned with status_usage before any
    // output is written.
    textio::write_bytes(textio::error_unit, usage_error_text("'" + o.srf_path +
                                                                 "' is SeisSol's NRF, whose centres are in its mesh's projection: "
                                                                 "give it with --projection=CRS",
                                                             "inspect"));
    textio::abandon(status_usage);
}

// The run's files in the order the transcript names them.
std::vector<OutputFile> output_files(const InspectOptions& o) {
    // One list serves check_outputs_writable and announce_outputs, so the check and the transcript
    // name the same files in the same order; the report joins only with --report.
    std::vector<OutputFile> files = {{moment_rate_unit, inspect_rate_file_name, "Moment-rate function is stored in"},
                                     {moment_spectrum_unit, inspect_spectrum_file_name, "Its amplitude spectrum is stored in"},
                                     {points_unit, inspect_points_file_name, "The points are stored in"}};
    if (o.report) files.push_back({report_unit, inspect_report_file_name, "The report is stored in"});
    return files;
}

void run_inspection(const InspectOptions& o) {
    const std::vector<OutputFile> files = output_files(o);
    // The folder is checked before the SRF is read, so an unwritable file stops the run before any
    // reading.
    check_outputs_writable(o.output_dir, files);
    // Read the file in one pass: facts, findings, moment and moment rate.
    SrfReading reading(o);
    // The lambdas capture o by reference, which lives for the whole call; each one ends or diverts
    // the run.
    const ReadingEnds ends{[&o](const ModelError& error) { refuse_srf(o, error); }, [](const ModelReadFailure& failure) { fail_reading(failure); },
                           [&o] { need_projection(o); }, [&o](ReadBytes list) { inspect_cmt_list(o, std::move(list)); }};
    // A false return means the reading ended another way, such as the CMT handover, and nothing is
    // printed or written here.
    if (!read_inspected_srf(o, reading, true, ends)) return;
    const InspectedFigures inspected = inspected_figures(o, reading);
    const InspectFigures& figures = inspected.figures;

    say("");
    say(" SRF file " + o.srf_path + (reading.binary ? binary_words(reading.kind) : ""));
    say("");
    for (const std::string& text : inspect_console_lines(figures)) say(text);
    say("");
    announce_outputs(o.output_dir, files);
    say("");

    // The files are replaced together at the end, or none of them.
    textio::hold_replacements();
    // Until commit_replacements, none of these files replaces an existing one.
    write_moment_rate_file(moment_rate_unit, path_of(o, inspect_rate_file_name), reading.rate);
    write_moment_spectrum_file(moment_spectrum_unit, path_of(o, inspect_spectrum_file_name), inspected.spectrum);
    write_points_file(points_unit, path_of(o, inspect_points_file_name), reading.inspection.points(), o.threads);
    if (o.report) {
        textio::open_unit_replacing(report_unit, path_of(o, inspect_report_file_name));
        textio::write_bytes(report_unit, inspect_json(figures));
        textio::close_unit(report_unit);
    }
    textio::commit_replacements();
}

}  // namespace

// Help, version and usage errors return at once with their own status; only a run goes on to
// run_file_mode.
int inspect_main(int argc, char** argv) {
    const InspectCommandLine line = parse_inspect_command_line(argc, argv);
    switch (line.action) {
        case InspectCommandLine::Action::help: return print_information(inspect_help_text());
        case InspectCommandLine::Action::version: return print_information(version_text());
        case InspectCommandLine::Action::usage_error: return report_usage_error(line.error, "inspect");
        case InspectCommandLine::Action::run: break;
    }
    run_file_mode(argc, argv, [&line] { run_inspection(line.options); });
}

}  // namespace exp_slipv

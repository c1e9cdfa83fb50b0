#include "inspect/inspect_run.hpp"

#include "binary/binary_srf_text.hpp"
#include "command_line/program_identity.hpp"
#include "moment/corner_fit.hpp"
#include "run/file_mode_parts.hpp"
#include "inspect/inspect_command_line.hpp"
#include "inspect/inspect_report.hpp"
#include "inspect/cmt/cmt_inspect_run.hpp"
#include "inspect/cmt/cmt_list.hpp"
#include "inspect/inspection.hpp"
#include "inspect/points_file.hpp"
#include "inspect/solver_reader.hpp"
#include "inspect/srf_file.hpp"
#include "model/model_error.hpp"
#include "model/model_reader.hpp"
#include "moment/moment_rate_files.hpp"
#include "parallel/progress.hpp"
#include "run/program_messages.hpp"
#include "run/report_file.hpp"
#include "srf/reading/srf_reader.hpp"
#include "textio/byte_output.hpp"
#include "textio/run_frame.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

namespace {

constexpr int console = textio::output_unit;
constexpr int moment_rate_unit = 41;
constexpr int moment_spectrum_unit = 42;
constexpr int points_unit = 43;
constexpr int status_unreadable_srf = 65;
// Enough of a file's start to tell a CMTSOLUTION list from an SRF.
constexpr std::size_t head_bytes = 4096;
// Names of the inspector's own, so that inspecting a rupture's SRF in its
// folder keeps the rupture's moment-rate files and report.
constexpr const char* inspect_rate_file_name = "Exp_Inspect_MomentRate.csv";
constexpr const char* inspect_spectrum_file_name = "Exp_Inspect_MomentRate_Amp.csv";
constexpr const char* inspect_report_file_name = "Exp_Inspect_Report.json";

void say(const std::string& line) { textio::write_bytes(console, line + "\n"); }

std::string path_of(const InspectOptions& o, std::string_view file) { return output_path(o.output_dir, file); }

[[noreturn]] void refuse_srf(const InspectOptions& o, const ModelError& error) {
    refuse_file(o.srf_path, error, status_unreadable_srf);
}

// A rupture model given to the inspector is named as what it is, with the
// mode that reads it, rather than refused for a field it never meant.
void refuse_rupture_model(const InspectOptions& o, const std::string& head) {
    const std::string_view format = identified_model_format(head);
    if (format.empty()) return;
    refuse_srf(o, ModelError{1, "a rupture model (" + std::string(format) + "), not an SRF: 'exp-slipv rupture " + o.srf_path +
                                    "' reads it"});
}

// A binary file in the transcript's first line.
std::string binary_words(BinaryKind kind) {
    if (kind == BinaryKind::nrf)
        return " (SeisSol's NRF, netCDF-4: read as the SRF text it holds, its centres placed by --projection, "
               "mu as VS^2 DEN at 2.7 g/cm^3; the findings name its points)";
    return " (SW4's binary SRF, HDF5: read as the SRF text it holds; the findings name its points)";
}

// An NRF's centres are in its mesh's projection, which only the user knows.
[[noreturn]] void need_projection(const InspectOptions& o) {
    textio::write_bytes(textio::error_unit, usage_error_text("'" + o.srf_path +
                                                                 "' is SeisSol's NRF, whose centres are in its mesh's projection: "
                                                                 "give it with --projection=CRS",
                                                             "inspect"));
    textio::abandon(status_usage);
}

// Progress by the bytes read, on a terminal.
class ReadingProgress final {
public:
    explicit ReadingProgress(std::uint64_t size) : size_(size), shown_("reading the SRF") {}
    void update(std::uint64_t bytes) { shown_.update(static_cast<double>(bytes), static_cast<double>(size_)); }

private:
    std::uint64_t size_;
    Progress shown_;
};

class ShowingInspection final : public SrfVisitor {
public:
    ShowingInspection(Inspection& inner, ReadingProgress& progress) : inner_(inner), progress_(progress) {}
    void version(const std::string& t, std::int64_t l) override { inner_.version(t, l); }
    void plane_segment(const PlaneSegment& s) override { inner_.plane_segment(s); }
    void plane(std::int64_t s, std::int64_t l) override { inner_.plane(s, l); }
    void points_block(std::int64_t d, std::int64_t l) override { inner_.points_block(d, l); }
    void block_end(std::int64_t d, std::int64_t f, std::int64_t l) override { inner_.block_end(d, f, l); }
    void point(const SrfPoint& p) override { inner_.point(p); }
    void truncated(std::int64_t l) override { inner_.truncated(l); }
    void comment_line(std::int64_t l) override { inner_.comment_line(l); }
    void blank_at_line_end(std::int64_t l, bool s) override { inner_.blank_at_line_end(l, s); }
    void long_line(std::int64_t l, std::uint64_t c) override { inner_.long_line(l, c); }
    void leading_zero(std::int64_t l, const std::string& f) override { inner_.leading_zero(l, f); }
    void progress(std::uint64_t bytes) override { progress_.update(bytes); }

private:
    Inspection& inner_;
    ReadingProgress& progress_;
};

// The run's files in the order the transcript names them.
std::vector<OutputFile> output_files(const InspectOptions& o) {
    std::vector<OutputFile> files = {{moment_rate_unit, inspect_rate_file_name, "Moment-rate function is stored in"},
                                     {moment_spectrum_unit, inspect_spectrum_file_name, "Its amplitude spectrum is stored in"},
                                     {points_unit, inspect_points_file_name, "The points are stored in"}};
    if (o.report) files.push_back({report_unit, inspect_report_file_name, "The report is stored in"});
    return files;
}

void run_inspection(const InspectOptions& o) {
    const std::vector<OutputFile> files = output_files(o);
    check_outputs_writable(o.output_dir, files);
    // Read the file in one pass: facts, findings, moment and moment rate.
    Inspection inspection(o.rigidity_pa, o.dt);
    MomentRate rate;
    bool binary = false;  // SW4's binary SRF or SeisSol's NRF
    BinaryKind kind = BinaryKind::srf_hdf5;
    // A refusal is reported while the chunks' threads still live: one may
    // wait on a pipe that never ends, and the run must not wait for it.
    try {
        SrfFile file(o.srf_path);
        ReadBytes read = file.reader();
        // What the file is, told by its first lines.
        std::string head = peek_head(read, head_bytes, tells_cmt_list);
        if (looks_like_cmt_list(head)) return inspect_cmt_list(o, replaying(std::move(head), std::move(read)));
        // A binary file is read back as its text; the library reads it by
        // its name, which a pipe's bytes have not.
        binary = looks_like_hdf5(head);
        if (binary && file.size() == 0) refuse_srf(o, ModelError{0, "an HDF5 file, which is read by its name: give the file itself, not a pipe"});
        ReadingProgress progress(binary ? 0 : file.size());
        if (binary) {
            kind = binary_kind(o.srf_path);
            if (kind == BinaryKind::nrf && o.projection.empty()) need_projection(o);
            inspection.read_from(kind == BinaryKind::nrf ? SrfContainer::nrf : SrfContainer::srf_hdf5);
        }
        TextChunks chunks(binary ? binary_srf_text(o.srf_path, kind, o.projection) : replaying(std::move(head), std::move(read)),
                          o.threads);
        ShowingInspection showing(inspection, progress);
        try {
            read_srf(chunks, showing);
            // The grid is laid once the file is read: a refusal of it
            // names the point that made it too long.
            inspection.finish();
            rate = std::move(inspection).moment_rate();
        } catch (const ModelError& error) {
            refuse_rupture_model(o, file.head());
            refuse_srf(o, error);
        } catch (const ModelReadFailure& failure) {
            fail_reading(failure);
        }
    } catch (const ModelError& error) {
        refuse_srf(o, error);
    } catch (const ModelReadFailure& failure) {
        fail_reading(failure);
    }

    InspectFigures figures;
    figures.file = o.srf_path;
    figures.rigidity_pa = o.rigidity_pa;
    figures.facts = inspection.facts();
    figures.moment = inspection.moment();
    figures.location = inspection.location();
    figures.mw = moment_magnitude(figures.moment.total_nm);
    figures.dt = rate.dt;
    figures.dt_doublings = inspection.moment_rate_doublings();
    figures.series = series_figures(rate);
    const MomentSpectrum spectrum = padded_sampled_spectrum(rate, figures.series);
    figures.spectrum_grid.df = spectrum.df;
    figures.spectrum_grid.corner_hz = spectrum.corner_hz;
    figures.record_moment_nm = rate.moment.empty() ? 0.0 : rate.moment.back();
    for (const SolverReader* reader : solver_readers(figures.facts.container)) figures.verdicts.emplace_back(reader, reader->judge(figures.facts));

    say("");
    say(" SRF file " + o.srf_path + (binary ? binary_words(kind) : ""));
    say("");
    for (const std::string& text : inspect_console_lines(figures)) say(text);
    say("");
    announce_outputs(o.output_dir, files);
    say("");

    // The files are replaced together at the end, or none of them.
    textio::hold_replacements();
    write_moment_rate_file(moment_rate_unit, path_of(o, inspect_rate_file_name), rate);
    write_moment_spectrum_file(moment_spectrum_unit, path_of(o, inspect_spectrum_file_name), spectrum);
    write_points_file(points_unit, path_of(o, inspect_points_file_name), inspection.points(), o.threads);
    if (o.report) {
        textio::open_unit_replacing(report_unit, path_of(o, inspect_report_file_name));
        textio::write_bytes(report_unit, inspect_json(figures));
        textio::close_unit(report_unit);
    }
    textio::commit_replacements();
}

}  // namespace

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

/*
 * Reads the rupture mode's command line into RuptureOptions, keeping a shell-quoted copy of the
 * command and refusing the first unusable option or operand with a reason. Options are read in
 * order: this mode's own codes in the switch, the shared ones through take_shared, and codes from
 * first_shape_option up as shape parameters collected by name. After the options come the checks
 * that need all of them: one model operand, a default pulse that can be made, the function-file
 * and projection options only with formats that use them, and nrf only with a projection. When no
 * format is given, srf is chosen. The help text is assembled from the shapes' and the formats' own
 * tables.
 */
#include "rupture/rupture_command_line.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "command_line/option_parsing.hpp"
#include "numbers/option_values.hpp"
#include "parallel/parallel.hpp"

namespace exp_slipv {

namespace {

// This mode's own option codes, numbered upward from first_mode_option; the switch below tells
// them from shared and shape codes.
enum OptionId : int {
    opt_rupture_velocity = first_mode_option,
    opt_origin_time,
    opt_stf_path,
    opt_steps,
    opt_stf_reuse,
    opt_projection,
    opt_shift_onsets,
};

const option own_options[] = {
    {"rupture-velocity", required_argument, nullptr, opt_rupture_velocity},
    {"origin-time", required_argument, nullptr, opt_origin_time},
    {"stf-path", required_argument, nullptr, opt_stf_path},
    {"steps", required_argument, nullptr, opt_steps},
    {"stf-reuse", no_argument, nullptr, opt_stf_reuse},
    {"projection", required_argument, nullptr, opt_projection},
    {"shift-onsets", no_argument, nullptr, opt_shift_onsets},
};

const option* long_options() {
    // Built on first call and kept in a static, so the returned pointer stays valid for the rest
    // of the run.
    static const std::vector<option> table = option_table(
        {opt_shape, opt_dt, opt_rigidity, opt_export, opt_output_dir, opt_report, opt_threads, opt_help, opt_version, opt_no_pause},
        own_options, ShapeOptions::taken);
    return table.data();
}

constexpr std::string_view default_layout = "srf";

// The SRF formats' names first, then the point-source lists', separated by commas.
std::string layout_names() {
    std::string names;
    for (const SrfLayout* layout : srf_layouts()) { if (!names.empty()) names += ", "; names += layout->name; }
    for (const PointSourceLayout* layout : point_source_layouts()) names += ", " + std::string(layout->name);
    return names;
}

template <class Layout>
void add_once(std::vector<const Layout*>& list, const Layout* layout) {
    if (std::find(list.begin(), list.end(), layout) == list.end()) list.push_back(layout);
}

// Adds the layouts of a comma-separated list, each once; a reason when a
// name is unknown or empty.
std::string add_layouts(std::string_view list, RuptureOptions& o) {
    for (;;) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (name.empty()) return "an empty format name; the formats are " + layout_names();
        if (const SrfLayout* layout = find_srf_layout(name)) {
            add_once(o.layouts, layout);
        } else if (const PointSourceLayout* point = find_point_source_layout(name)) {
            add_once(o.point_layouts, point);
        } else {
            return "unknown format '" + std::string(name) + "'; the formats are " + layout_names();
        }
        if (comma == std::string_view::npos) return {};
        list.remove_prefix(comma + 1);
    }
}

Checked<DateTime> origin_time_option(std::string_view text) {
    const std::optional<DateTime> when = iso_date_time(text);
    // A date without a time of day is refused.
    if (!when || !when->time_given) return Refusal{"not a date and time of the form YYYY-MM-DDThh:mm:ss[.ss]"};
    return *when;
}

// A path the solver reads from a line of its own, with a file name after it.
Checked<std::string> function_path_option(std::string_view text) {
    // The solver's line must also hold the file name written after the folder, so 16 characters
    // are kept for it.
    constexpr std::size_t file_name_room = 16;
    if (text.empty()) return Refusal{"an empty path"};
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return Refusal{"a blank or control character, which the solver's line would not keep"};
    if (text.size() + file_name_room > longest_solver_line) return Refusal{"longer than the solver's line of 256 characters takes"};
    std::string path(text);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

Checked<std::int64_t> steps_option(std::string_view text) {
    const Checked<double> n = positive_decimal(text);
    // A refused number becomes 0, which fails the range test, so one message covers both cases.
    const double count = std::holds_alternative<double>(n) ? std::get<double>(n) : 0.0;
    if (!(count >= 1.0 && count <= static_cast<double>(max_steps) && count == std::floor(count)))
        return Refusal{"not a whole number from 1 to 1e9"};
    return static_cast<std::int64_t>(count);
}

bool needs_projection(const RuptureOptions& o) {
    return std::any_of(o.layouts.begin(), o.layouts.end(), [](const SrfLayout* l) { return l->needs_projection; });
}

bool external_functions(const RuptureOptions& o) {
    return std::any_of(o.point_layouts.begin(), o.point_layouts.end(), [](const PointSourceLayout* l) { return l->external_functions; });
}

// A word of the command line as a shell would read it back.
std::string quoted(std::string_view word) {
    // Plain words are written as they are. Others are single-quoted, with each quote written as
    // '\'' and each control character as ?. Example: it's becomes 'it'\''s'.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-_=.,/:+@%").find(c) != std::string_view::npos;
    });
    if (plain) return std::string(word);
    std::string text = "'";
    for (char c : word) {
        if (c == '\'') {
            text += "'\\''";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            text += '?';  // a provenance line stays one line
        } else {
            text += c;
        }
    }
    return text + "'";
}

}  // namespace

RuptureCommandLine parse_rupture_command_line(int argc, char** argv) {
    RuptureCommandLine line;
    RuptureOptions& o = line.options;
    o.threads = default_thread_count();
    o.defaults.rigidity_pa = default_rigidity_pa;
    o.command = "exp-slipv";
    // Every argument is appended, each quoted on its own.
    for (int i = 0; i < argc; ++i) o.command += " " + quoted(argv[i]);
    const auto fail = [&](std::string error) { return refusing(line, std::move(error)); };

    // Kept unless --shape names another; shape_given records whether the model's shape may still
    // override it.
    const Shape* shape = find_shape(default_shape);
    bool shape_given = false;
    ShapeValues shape_values;
    std::vector<std::string> function_options;  // those that need the function files
    std::vector<std::string> projection_options;  // those for files in mesh coordinates
    OptionReader reader(argc, argv, long_options());
    while (const std::optional<OptionReader::Option> option = reader.next()) {
        const auto [code, name, value] = *option;
        switch (code) {
            case opt_shape:
                shape_given = true;
                shape = find_shape(value);
                if (shape == nullptr) return fail(refused(name, value, "unknown shape; the shapes are " + shape_names()));
                break;
            case opt_dt:
                if (const std::string e = take(name, value, seconds(value), o.dt); !e.empty()) return fail(e);
                // Recorded so that an SRF model's own DT is used only when --dt is absent.
                o.dt_given = true;
                break;
            case opt_rigidity:
                if (const std::string e = take(name, value, rigidity_option(value), o.defaults.rigidity_pa); !e.empty()) return fail(e);
                break;
            case opt_export:
                if (const std::string problem = add_layouts(value, o); !problem.empty())
                    return fail(refused(name, value, problem));
                break;
            case opt_output_dir:
                if (const std::string e = take_output_dir(name, value, o.output_dir); !e.empty()) return fail(e);
                break;
            case opt_rupture_velocity: {
                const Checked<double> vr = positive_decimal(value);
                if (const Refusal* r = std::get_if<Refusal>(&vr)) return fail(refused(name, value, r->reason));
                const double m_s = std::get<double>(vr);
                // The negated range test also refuses NaN.
                if (!(m_s >= min_rupture_velocity && m_s <= max_rupture_velocity))
                    return fail(refused(name, value, "outside 1 to 1e5 m/s"));
                o.defaults.rupture_velocity_m_s = m_s;
                break;
            }
            case opt_origin_time:
                // The optional is created before parsing so that take can write into it; on a
                // refusal the whole parse ends anyway.
                if (const std::string e = take(name, value, origin_time_option(value), o.cmt.origin_time.emplace()); !e.empty()) return fail(e);
                break;
            case opt_stf_path:
                if (const std::string e = take(name, value, function_path_option(value), o.cmt.function_path); !e.empty()) return fail(e);
                // Names are collected here and checked against the formats once all options are
                // read, since --export may come later.
                function_options.push_back(name);
                break;
            case opt_steps:
                if (const std::string e = take(name, value, steps_option(value), o.cmt.steps); !e.empty()) return fail(e);
                function_options.push_back(name);
                break;
            case opt_stf_reuse:
                o.cmt.reuse = true;
                function_options.push_back(name);
                break;
            case opt_projection:
                if (value.empty()) return fail(refused(name, value, "an empty CRS"));
                o.projection = value;
                projection_options.push_back(name);
                break;
            case opt_shift_onsets:
                o.shift_onsets = true;
                projection_options.push_back(name);
                break;
            default:
                // take_shared reports whether the code was one of its own; e then holds its
                // refusal, if any.
                if (std::string e; take_shared(code, name, value, o.threads, o.report, e)) {
                    if (!e.empty()) return fail(e);
                    break;
                }
                // What is left from first_shape_option up is a shape parameter, stored by name and
                // checked when the pulse is made below.
                if (code < first_shape_option) return fail("unexpected option code " + std::to_string(code));
                shape_values.set(name, value);
                break;
        }
    }
    // A request such as help or version ends here, before any operand is needed.
    if (reader.action() != CommandAction::run) return ended(std::move(line), reader);
    const int first = reader.operand_index();
    if (first >= argc) return fail("missing the model file operand");
    // Exactly one operand, the model file, is taken.
    if (argc - first > 1) return fail("unexpected operand '" + std::string(argv[first + 1]) + "'");
    o.model_path = argv[first];
    if (o.model_path.empty()) return fail("the model file operand is empty");
    // The command line's pulse must be one in its own right: it is the
    // pulse of every subfault the model gives none for.
    MadeSource source = make_source(*shape, shape_values);
    // Shape parameters that do not fit the shape are refused here rather than at the first
    // subfault without a pulse.
    if (const Refusal* r = std::get_if<Refusal>(&source)) return fail(r->reason);
    o.defaults.pulse = {shape, shape_values, shape_given};
    // These checks look at the formats given by --export; the default srf is added only after
    // them.
    if (!function_options.empty() && !external_functions(o))
        return fail("--" + function_options.front() + " is for the function files of --export=cmtsolution-stf, which is not asked for");
    if (!projection_options.empty() && !needs_projection(o))
        return fail("--" + projection_options.front() + " is for the mesh coordinates of --export=nrf, which is not asked for");
    if (needs_projection(o) && o.projection.empty())
        return fail("--export=nrf needs --projection=CRS, the mesh's projection (a PROJ string or an EPSG code)");
    if (o.cmt.origin_time && o.point_layouts.empty())
        return fail("--origin-time is for the CMTSOLUTION lists of --export=cmtsolution or cmtsolution-stf, which are not asked for");
    // With no format asked for, plain srf is written.
    if (o.layouts.empty() && o.point_layouts.empty()) o.layouts.push_back(find_srf_layout(default_layout));
    return line;
}

std::string rupture_help_text() {
    std::string layouts;
    for (const SrfLayout* layout : srf_layouts()) {
        // Each format's name is padded to column 50, where its file name follows.
        std::string entry = "                                  " + std::string(layout->name);
        entry.resize(50, ' ');
        layouts += entry + std::string(layout->file_name) + " (" + std::string(layout->reader) + ")\n";
    }
    for (const PointSourceLayout* layout : point_source_layouts()) {
        std::string entry = "                                  " + std::string(layout->name);
        entry.resize(50, ' ');
        // A point-source list's reader goes on a line of its own, indented to the same column.
        layouts += entry + std::string(layout->file_name) + "\n" + std::string(50, ' ') + "(" + std::string(layout->reader) + ")\n";
    }
    return R"(Usage: exp-slipv rupture [OPTION]... MODEL
Turn a rupture model (a subfault table in CSV, a published FSP of SRCMOD or
the USGS, a USGS .param file, or an SRF to lay out again for each solver)
into SRF files for solvers, and write the rupture's moment-rate function
(Exp_MomentRate.csv) and its sampled and closed-form amplitude spectra
(Exp_MomentRate_Amp.csv).  The files are replaced together at the end, or
none of them.

The pulse of subfaults the model gives none for (default: brune, tau = 1 s);
a model's shape and shape parameters win over these:
      --shape=NAME              the pulse shape, one of:
)" + shape_help() + R"(Sampling and medium:
      --dt=SECONDS              sampling interval of the SRF samples and the
                                moment-rate function (default 0.01; an SRF
                                model's own DT, its samples carried as
                                written, unless given)
      --rigidity=PA             mu where the model gives no vs and density
                                (default 3.0e10)
      --rupture-velocity=M/S    onsets from the distance to the hypocentre
                                where a published model gives none (it wins
                                over the model's average, which wins over
                                0.8 Vs where the rupture starts)
Output:
      --export=FORMAT[,FORMAT...]  the SRF files and point-source lists
                                (default srf):
)" + layouts + R"(      --origin-time=YYYY-MM-DDThh:mm:ss[.ss]  the event's origin for the
                                lists' PDE lines where the model states none
      --stf-path=DIR            the function files' folder as the solver
                                opens it from its run folder (default
                                DATA/Exp_Rupture_STF)
      --steps=NSTEP             the function files at least NSTEP values long
      --stf-reuse               a source whose pulse is the first source's
                                takes "reuse", its onset rounded to a step
      --projection=CRS          the mesh's projection for nrf, in metres: a
                                PROJ string ("+proj=utm +zone=19 +south
                                +datum=WGS84 +units=m") or "EPSG:32719"
      --shift-onsets            nrf's onsets moved so that the earliest is 0
      --output-dir=DIR          write the files into DIR, which must exist
      --report                  also write the figures to Exp_Rupture_Report.json
      --threads=N               work on N threads (default: every core); the
                                files are the same for any N
  -h, --help                    show this help and end
      --version                 show the version and end

The subfault table: a header line of column names in any order, then one
row per subfault; '#' lines and blank lines are skipped.  Required columns:
lon_deg, lat_deg, depth_km (the subfault's centre), strike_deg, dip_deg,
rake_deg, area_m2, slip_m, onset_s.  Optional: vs_m_s with density_kg_m3,
segment, shape, and tau_s, rise_time_s, duration_s, peak_ratio, sigma_s,
delay_s, rise_s, smoothing_s, fall_s.

Exit status: 0 normal end; 1 interrupt or termination request; 2 fatal I/O
report; 64 unusable command line; 65 a model that cannot be used.
)";
}

}  // namespace exp_slipv

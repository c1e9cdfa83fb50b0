/*
 * Parses the options of the default mode into Parameters. OptionReader yields each option in turn,
 * and the switch checks each value as it arrives, with the helpers from numbers/option_values.
 * Options belonging to a shape are collected by name in ShapeValues and checked only when
 * make_source builds the source. Rules that join several options are checked after the loop:
 * operands, --length against --samples and dt, and each export format's least sample count.
 * help_text assembles the usage text from fixed prose and the shape and format lists.
 */
#include "pulse/command_line.hpp"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>

#include "export/export_format.hpp"
#include "command_line/option_parsing.hpp"
#include "numbers/option_values.hpp"
#include "source/shape.hpp"

namespace exp_slipv {

namespace {

// This mode's own option codes, numbered from first_mode_option.
enum OptionId : int {
    opt_samples = first_mode_option,
    opt_length,
    opt_quantity,
    opt_fmax,
};

const option own_options[] = {
    {"samples", required_argument, nullptr, opt_samples},
    {"length", required_argument, nullptr, opt_length},
    {"quantity", required_argument, nullptr, opt_quantity},
    {"fmax", required_argument, nullptr, opt_fmax},
};

const option* long_options() {
    // Built once and kept static, so the pointer handed to OptionReader stays valid. It joins the
    // listed shared options, own_options and the shape options.
    static const std::vector<option> table =
        option_table({opt_shape, opt_dt, opt_output_dir, opt_no_pause, opt_export, opt_report, opt_help, opt_version}, own_options,
                     ShapeOptions::taken);
    return table.data();
}

// The names of the known formats, "sw4, specfem3d, ...".
std::string format_names() {
    std::string names;
    for (const ExportFormat* format : export_formats()) {
        if (!names.empty()) names += ", ";
        names += format->name();
    }
    return names;
}

// Adds the formats of a comma-separated list, each once; a reason when a
// name is unknown or empty.
std::string add_exports(std::string_view list, std::vector<std::string>& exports) {
    // "sw4,,x" stops at its empty second name, and a trailing comma gives an empty last name. A
    // name already present, even from an earlier --export, is kept once in its first place.
    for (;;) {
        const std::size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (name.empty()) return "an empty format name; the formats are " + format_names();
        if (find_export_format(name) == nullptr)
            return "unknown format '" + std::string(name) + "'; the formats are " + format_names();
        if (std::find(exports.begin(), exports.end(), name) == exports.end()) exports.emplace_back(name);
        if (comma == std::string_view::npos) return {};
        list.remove_prefix(comma + 1);
    }
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine line;
    Parameters& p = line.options;
    const auto fail = [&](std::string error) { return refusing(line, std::move(error)); };

    const Shape* shape = find_shape(default_shape);
    ShapeValues shape_values;
    bool samples_given = false;
    // --length is only recorded here, so a --dt given after it still sets the step it is divided
    // by.
    std::optional<double> length;  // --length: the samples follow from dt, whichever came first
    std::string length_text;
    OptionReader reader(argc, argv, long_options());
    while (const std::optional<OptionReader::Option> option = reader.next()) {
        const auto [code, name, value] = *option;
        switch (code) {
            case opt_shape: {
                shape = find_shape(value);
                if (shape == nullptr)
                    return fail(refused(name, value, "unknown shape; the shapes are " + shape_names()));
                break;
            }
            case opt_dt:
                // A non-empty string from take is the full refusal message for this option.
                if (const std::string e = take(name, value, seconds(value), p.dt); !e.empty()) return fail(e);
                break;
            case opt_samples: {
                if (const std::string e = take(name, value, sample_count(value), p.nt); !e.empty()) return fail(e);
                samples_given = true;
                break;
            }
            case opt_length: {
                const Checked<double> seconds_given = seconds(value);
                if (const Refusal* r = std::get_if<Refusal>(&seconds_given)) return fail(refused(name, value, r->reason));
                length = std::get<double>(seconds_given);
                length_text = value;
                break;
            }
            case opt_output_dir:
                if (const std::string e = take_output_dir(name, value, p.output_dir); !e.empty()) return fail(e);
                break;
            case opt_no_pause: p.pause = false; break;
            case opt_export: {
                if (const std::string problem = add_exports(value, p.exports); !problem.empty())
                    return fail(refused(name, value, problem));
                break;
            }
            case opt_report: p.report = true; break;
            case opt_fmax: {
                if (const std::string e = take(name, value, frequency(value), p.fmax); !e.empty()) return fail(e);
                // --fmax implies --report.
                p.report = true;
                break;
            }
            case opt_quantity: {
                if (value == "cumulative") {
                    p.quantity = Quantity::cumulative;
                } else if (value == "rate") {
                    p.quantity = Quantity::rate;
                } else {
                    return fail(refused(name, value, "the quantities are cumulative and rate"));
                }
                break;
            }
            default:
                // Codes from first_shape_option upward are shape options, handed on by name
                // unchecked. A lower code reaching here has no case above.
                if (code < first_shape_option) return fail("unexpected option code " + std::to_string(code));
                shape_values.set(name, value);
                break;
        }
    }
    // Help, version or a reader error ends parsing here, before any check that joins options.
    if (reader.action() != CommandAction::run) return ended(std::move(line), reader);
    // This mode takes no operands, so any argument left after the options is refused.
    if (const int first = reader.operand_index(); first < argc) return fail("unexpected operand '" + std::string(argv[first]) + "'");
    if (length) {
        // Both options set nt, so the pair is refused whichever came first.
        if (samples_given) return fail("--length=" + length_text + " cannot be used with --samples: each sets the samples");
        // Uses the final dt, which is the default when --dt is absent: 60 s at 0.004 gives 15001
        // samples.
        const Checked<std::int32_t> nt = samples_covering(*length, p.dt);
        if (const Refusal* r = std::get_if<Refusal>(&nt)) return fail(refused("length", length_text, r->reason));
        p.nt = std::get<std::int32_t>(nt);
    }
    // The shape's values are checked together only here, so its options may come in any order.
    MadeSource source = make_source(*shape, shape_values);
    if (const Refusal* r = std::get_if<Refusal>(&source)) return fail(r->reason);
    p.source = std::get<std::shared_ptr<const Source>>(std::move(source));
    // A format's own bound on the samples, whichever option came first.
    for (const std::string& name : p.exports) {
        // Never null here, since add_exports accepted each name. The minimum is checked against
        // the final nt, however it was set.
        const ExportFormat* format = find_export_format(name);
        if (p.nt < format->min_samples())
            return fail("--export=" + name + " cannot be used with " +
                        (length ? "--length=" + length_text + " (" + std::to_string(p.nt) + " samples)"
                                : "--samples=" + std::to_string(p.nt)) +
                        ": " + std::string(format->min_samples_reason()));
    }
    return line;
}


std::string help_text() {
    std::string formats;
    for (const ExportFormat* format : export_formats()) {
        std::string entry = "                                  " + std::string(format->name());
        // Pads each format name to column 46 so the file names line up; a name longer than 12
        // characters would be cut.
        entry.resize(46, ' ');
        formats += entry + std::string(format->file_name()) + "\n";
    }
    // The shape and format lists are spliced between raw-string pieces.
    return R"(Usage: exp-slipv [OPTION]...
  or:  exp-slipv rupture [OPTION]... MODEL   (a whole rupture: see
       exp-slipv rupture --help)
  or:  exp-slipv inspect [OPTION]... FILE.srf   (check an SRF: see
       exp-slipv inspect --help)
Sample a slip-velocity pulse of unit final slip, by default the exponential
(Brune) function v(t) = (t/tau^2) exp(-t/tau), derive the slip (trapezoidal
rule) and the slip acceleration (backward difference) and write the three
histories to Exp_Slip.csv; transform the velocity and write its sampled and
closed-form amplitude spectra, and those of the acceleration, to Exp_Amp.csv.
Both files are created or replaced.  At the end the program waits for one
line of input (Enter).

The pulse (default: brune, tau = 1 s); each shape takes the options below it,
and a time scale only one way:
      --shape=NAME              the pulse shape, one of:
)" + shape_help() + R"(Sampling:
      --dt=SECONDS              sampling interval (default 0.01)
      --samples=N               number of samples, 2 to 16777216
                                (default 8192); the transform pads the
                                record with zeros to a power of two
      --length=SECONDS          as many samples as cover 0 to SECONDS at dt
                                (60 s at dt 0.004: 15001), in place of
                                --samples and within its limits
Source time functions for solvers (written whole or not at all):
      --export=FORMAT[,FORMAT...]  also write the pulse in each FORMAT:
)" + formats + R"(      --quantity=QUANTITY       what the exports hold: cumulative (default), the
                                slip s(t) from 0 to 1; or rate, v(t), of unit
                                integral
The report (how faithful the sampled pulse is):
      --report                  show the closed form's and the samples' figures,
                                the band where the sampled spectrum stays within
                                1 % and 10 % of the closed form, and the
                                transform's own error; also in Exp_Report.json
      --fmax=HZ                 a target band (implies --report): the largest
                                deviation up to HZ and the largest dt that keeps
                                the sampled pulse within 1 % up to HZ
Output:
      --output-dir=DIR          write the files into DIR, which must exist
                                (default: the current directory)
      --no-pause                end without waiting for input, for scripts
  -h, --help                    show this help and end
      --version                 show the version and end

Every time (tau, dt, a duration, a width) must lie between 1e-9 and 1e9
seconds.  Values are decimal numbers such as 0.01, 1e-3 or .5.

Exit status: 0 normal end; 1 interrupt or termination request; 2 fatal I/O
report; 3 capacity guard; 64 unusable command line; 129 hang-up; 134, 136
abort or floating-point exception report.
)";
}

}  // namespace exp_slipv

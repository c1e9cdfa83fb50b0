/*
 * Parses the inspect mode's command line into InspectOptions and supplies its help text. The
 * option table joins the shared options this mode accepts with its own --convention and
 * --projection. parse_inspect_command_line reads the options in turn and stops at the first
 * refused value. Unless the reader's action is other than running, it then takes exactly one file
 * operand.
 */
#include "inspect/inspect_command_line.hpp"

#include <variant>

#include "parallel/parallel.hpp"

namespace exp_slipv {

namespace {

// The mode's own option codes, numbered from first_mode_option on.
enum OptionId : int {
    opt_convention = first_mode_option,
    opt_projection,
};

// getopt_long entries with a null flag, so getopt_long returns the last field, the code the switch
// tests. Both take a required argument.
const option own_options[] = {
    {"convention", required_argument, nullptr, opt_convention},
    {"projection", required_argument, nullptr, opt_projection},
};

const option* long_options() {
    // Built once, on the first call, and kept until the program ends, so the returned pointer
    // stays valid.
    static const std::vector<option> table = option_table(
        {opt_dt, opt_rigidity, opt_output_dir, opt_report, opt_threads, opt_help, opt_version, opt_no_pause}, own_options,
        ShapeOptions::left_out);
    return table.data();
}

}  // namespace

InspectCommandLine parse_inspect_command_line(int argc, char** argv) {
    InspectCommandLine line;
    InspectOptions& o = line.options;
    o.threads = default_thread_count();
    // Each error returns at once through refusing, so later options and the operand go unread.
    const auto fail = [&](std::string error) { return refusing(line, std::move(error)); };
    OptionReader reader(argc, argv, long_options());
    while (const std::optional<OptionReader::Option> option = reader.next()) {
        const auto [code, name, value] = *option;
        switch (code) {
            case opt_dt:
                // A non-empty string from take is the refusal's text.
                if (const std::string e = take(name, value, seconds(value), o.dt); !e.empty()) return fail(e);
                break;
            case opt_rigidity:
                if (const std::string e = take(name, value, rigidity_option(value), o.rigidity_pa); !e.empty()) return fail(e);
                break;
            case opt_convention:
                // Only the exact words harvard and ned are accepted, and a later --convention
                // replaces an earlier one.
                if (value == "harvard") o.convention = TensorConvention::harvard;
                else if (value == "ned") o.convention = TensorConvention::ned;
                else return fail(refused(name, value, "the conventions are harvard and ned"));
                break;
            case opt_output_dir:
                if (const std::string e = take_output_dir(name, value, o.output_dir); !e.empty()) return fail(e);
                break;
            case opt_projection:
                // Only emptiness is checked here; the CRS is stored as given.
                if (value.empty()) return fail(refused(name, value, "an empty CRS"));
                o.projection = value;
                break;
            default:
                std::string e;
                // The remaining shared codes go to take_shared. A false return means a code it
                // does not handle, and that is refused with the code's number.
                if (!take_shared(code, name, value, o.threads, o.report, e)) e = "unexpected option code " + std::to_string(code);
                if (!e.empty()) return fail(e);
                break;
        }
    }
    // When the reader's action is not run, the line ends here and the operands are not checked.
    if (reader.action() != CommandAction::run) return ended(std::move(line), reader);
    const int first = reader.operand_index();
    // Operands are counted from the reader's operand index. None, more than one, or an empty one
    // is refused.
    if (first >= argc) return fail("missing the file operand");
    if (argc - first > 1) return fail("unexpected operand '" + std::string(argv[first + 1]) + "'");
    o.srf_path = argv[first];
    if (o.srf_path.empty()) return fail("the file operand is empty");
    return line;
}

// The options listed here are meant to match own_options and the shared codes named in
// long_options.
std::string inspect_help_text() {
    return R"(Usage: exp-slipv inspect [OPTION]... FILE
Check an SRF file (1.0 or 2.0, or SW4's binary SRF in HDF5), SeisSol's
point-source file (NRF), or a list of CMTSOLUTION sources, made by any
program and told apart by their content.  A binary file is read back as
the SRF text it holds, whose points the findings name.

For an SRF: print the rupture's figures, what the file holds that a reader
may mishandle (with its lines), and what SW4, SeisSol and Instaseis will
each make of it, with the M0 each computes; write the moment-rate function
(Exp_Inspect_MomentRate.csv), its sampled amplitude spectrum
(Exp_Inspect_MomentRate_Amp.csv) and the points (Exp_Inspect_Points.csv).

For a CMTSOLUTION list: read it as SPECFEM3D does (every line counted,
blocks of 13 lines, or 14 naming a function file each); print M0 (the sum
of each tensor's sqrt(sum Mij^2 / 2)), Mw, the findings with their lines
and what SPECFEM3D Cartesian (built-in function, external files) and
SPECFEM3D_GLOBE will each make of it; write the moment rate the solver
forms (each source's Gaussian at its time shift, or with --dt the function
files' steps), its sampled amplitude spectrum and the sources, each with
one nodal plane (Exp_Inspect_Sources.csv).

The files are replaced together at the end, or none of them.

      --dt=SECONDS              step of the moment-rate function (default: the
                                DT of the first point); for a list, the
                                solver's time step DT
      --rigidity=PA             mu where a point gives no VS and DEN (default
                                3.0e10)
      --convention=harvard|ned  how a list's six tensor lines were written:
                                Harvard's r, t, p (default), or north, east,
                                down under the same labels, as USGS's
                                download writes them
      --projection=CRS          an NRF's mesh projection (a PROJ string or an
                                EPSG code), which places its centres on the
                                earth; an NRF needs it
      --output-dir=DIR          write the files into DIR, which must exist
      --report                  also write the figures, findings and verdicts
                                to Exp_Inspect_Report.json
      --threads=N               read on N threads (default: every core); the
                                files are the same for any N
  -h, --help                    show this help and end
      --version                 show the version and end

Exit status: 0 the file was read, whatever was found in it; 1 interrupt or
termination request; 2 fatal I/O report; 64 unusable command line; 65 a file
that cannot be read as SRF, or a list whose moment rate cannot be formed.
)";
}

}  // namespace exp_slipv

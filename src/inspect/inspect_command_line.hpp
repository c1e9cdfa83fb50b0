// The inspector's command line: exp-slipv inspect [OPTION]... FILE, an
// SRF or a CMTSOLUTION list.
#pragma once

#include <string>

#include "cmtsolution/moment_tensor.hpp"
#include "command_line/option_parsing.hpp"

namespace exp_slipv {

struct InspectOptions {
    double rigidity_pa = default_rigidity_pa;  // mu where a point gives no VS and DEN
    double dt = 0.0;                           // the moment rate's step; 0: the first point's DT
    std::string output_dir;                    // empty: the current directory
    bool report = false;
    int threads = 1;
    // How a CMTSOLUTION list's six tensor lines were written.
    TensorConvention convention = TensorConvention::harvard;
    std::string projection;  // an NRF's mesh projection, which places its centres
    std::string srf_path;  // the file inspected: an SRF or a CMTSOLUTION list
};

using InspectCommandLine = ModeCommandLine<InspectOptions>;

// argv[0] is the mode's word, "inspect".
InspectCommandLine parse_inspect_command_line(int argc, char** argv);
std::string inspect_help_text();

}  // namespace exp_slipv

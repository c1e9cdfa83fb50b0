// The single pulse's command line: GNU-style options, read with getopt_long.
#pragma once

#include <string>
#include <string_view>

#include "command_line/program_identity.hpp"
#include "pulse/parameters.hpp"

namespace exp_slipv {

using CommandLine = ModeCommandLine<Parameters>;

// Reads the options in order; the first that cannot be used, a help or a
// version option ends the reading.  Touches nothing but the output
// directory's status.
CommandLine parse_command_line(int argc, char** argv);

std::string help_text();

}  // namespace exp_slipv

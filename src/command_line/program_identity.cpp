/*
 * Builds the version line from the build's EXP_SLIPV_VERSION and the two-line usage error that
 * points to a --help.
 */
#include "command_line/program_identity.hpp"

#ifndef EXP_SLIPV_VERSION
#error "EXP_SLIPV_VERSION must be defined by the build"
#endif

namespace exp_slipv {

std::string usage_error_text(const std::string& error, std::string_view mode) {
    // An empty mode names the program's own --help; "rupture" gives "exp-slipv rupture --help".
    const std::string help = mode.empty() ? "--help" : std::string(mode) + " --help";
    return std::string(program_name) + ": " + error + "\nTry '" + program_name + " " + help + "' for more information.\n";
}

std::string version_text() { return std::string(program_name) + " " EXP_SLIPV_VERSION "\n"; }

}  // namespace exp_slipv

// What every mode's command line says alike: the program's name, the
// status of a command line that cannot be used, the version and the two
// lines of a usage error.
#pragma once

#include <string>
#include <string_view>

namespace exp_slipv {

// The name in every message, however the program was invoked.
inline constexpr const char* program_name = "exp-slipv";

// Exit status of a command line that cannot be used.
inline constexpr int status_usage = 64;

// What a mode's command line asks for.
enum class CommandAction { run, help, version, usage_error };

// A mode's command line as read: what it asks for, the mode's options, and
// a usage error's first line (without the program's name).
template <class Options>
struct ModeCommandLine {
    using Action = CommandAction;
    Action action = Action::run;
    Options options;
    std::string error;
};

std::string version_text();

// The two lines of a usage error: the error, and the line naming the help
// of the mode ("" for the single pulse, else "rupture" or "inspect").
std::string usage_error_text(const std::string& error, std::string_view mode = "");

}  // namespace exp_slipv

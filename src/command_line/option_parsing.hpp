// What the command lines of every mode share: the shapes' options in
// getopt_long's table, the reports of an option that cannot be used, the
// source made from --shape and its options, and the help's entries.
#pragma once

#include <getopt.h>

#include <initializer_list>
#include <optional>

#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <variant>
#include <vector>

#include "numbers/option_values.hpp"
#include "command_line/program_identity.hpp"
#include "source/shape.hpp"

namespace exp_slipv {

// Every option some shape takes, each once, in the order of the shapes.
const std::vector<std::string>& shape_option_names();

// The options several modes take, each with one id and one getopt_long
// entry in every mode; a mode's own options take ids from first_mode_option
// on, the shapes' options from first_shape_option on.
enum CommonOption : int {
    opt_help = 'h',
    opt_shape = 256,
    opt_dt,
    opt_rigidity,
    opt_export,
    opt_output_dir,
    opt_report,
    opt_threads,
    opt_version,
    opt_no_pause,
    first_mode_option,
    first_shape_option = 512,  // in the order of shape_option_names()
};

enum class ShapeOptions { left_out, taken };

// The options of a command line in order, read by getopt_long from its
// first argument on, until the end or an option that ends the reading: a
// request for help or the version, or a usage error.
class OptionReader {
public:
    struct Option {
        int code = 0;
        const char* name = nullptr;
        std::string_view value;
    };
    OptionReader(int argc, char** argv, const option* table);
    // The next option; none at the end or where the reading ended.
    std::optional<Option> next();
    // run, unless the reading ended before the end of the options.
    CommandAction action() const { return action_; }
    const std::string& error() const { return error_; }
    // The first operand, once next() has given none.
    int operand_index() const;

private:
    int argc_;
    char** argv_;
    const option* table_;
    CommandAction action_ = CommandAction::run;
    std::string error_;  // a usage error's first line
};

// A mode's command line whose reading ended: help, version or a usage error.
template <class Line>
Line ended(Line line, const OptionReader& reader) {
    line.action = reader.action();
    line.error = reader.error();
    return line;
}

// A mode's command line that cannot be used, for the given reason.
template <class Line>
Line refusing(Line line, std::string error) {
    line.action = CommandAction::usage_error;
    line.error = std::move(error);
    return line;
}

// A mode's getopt_long table: the common options it takes, its own, then
// (when it takes them) the shapes' options, then the end mark.
std::vector<option> option_table(std::initializer_list<CommonOption> common, std::span<const option> own, ShapeOptions shapes);
const option* find_option(const option* table, int id);

// "invalid value 'V' for --NAME: REASON".
std::string refused(const char* name, std::string_view value, const std::string& reason);

// A leading ':' makes getopt_long tell a missing value (':') from an unknown
// option ('?'); its own messages are off, since they name argv[0].
inline constexpr const char* short_options = ":h";

// A checked value stored in `into`; else the usage error that refuses it.
template <class T>
std::string take(const char* name, std::string_view value, const Checked<T>& checked, T& into) {
    if (const Refusal* r = std::get_if<Refusal>(&checked)) return refused(name, value, r->reason);
    into = std::get<T>(checked);
    return {};
}

// The options the modes that write files on every core take alike:
// --threads, --report, and --no-pause taken and ignored (they never pause;
// scripts that always pass it run every mode alike).  False when code is
// none of them; else true, with the usage error in `error` where the value
// cannot be used.
bool take_shared(int code, const char* name, std::string_view value, int& threads, bool& report, std::string& error);

// --output-dir: a directory that takes the files, stored in `into`; else
// the usage error that refuses it.
std::string take_output_dir(const char* name, std::string_view value, std::string& into);
// The report of what getopt_long returned as '?' or ':'.
std::string unusable_option(int code, char** argv, const option* table);

// "brune, smoothed-brune, ...".
std::string shape_names();
// The source of the shape for the given values; every value must be one the
// shape takes.
MadeSource make_source(const Shape& shape, const ShapeValues& values);
// --threads: a whole number from 1 to max_thread_option.
inline constexpr int max_thread_option = 64;
Checked<int> thread_option(std::string_view text);
// --rigidity: Pa, from min_rigidity_pa to max_rigidity_pa.
inline constexpr double min_rigidity_pa = 1e5;
inline constexpr double max_rigidity_pa = 1e13;
inline constexpr double default_rigidity_pa = 3.0e10;
Checked<double> rigidity_option(std::string_view text);

// Why dir cannot take the output files, or empty.
std::string directory_problem(const std::string& dir);

// "      --NAME=VALUE" and the text from the help's second column.
std::string help_entry(const std::string& left, const std::string& text);
// Each shape with its options.
std::string shape_help();

}  // namespace exp_slipv

/*
 * Builds getopt_long tables from the shared options, a mode's own options and every option some
 * shape takes, then reads them through OptionReader, which stops at the first unusable, help or
 * version option. Unusable options become one-line messages, with a near-miss suggestion for
 * unknown long names. Values for threads, rigidity, the output directory and a shape's options are
 * checked here. Because getopt keeps its state in globals, a new OptionReader must be made before
 * each reading, and only one can read at a time.
 */
#include "command_line/option_parsing.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace exp_slipv {

namespace {

option common_entry(CommonOption id) {
    // Each entry's val is its own id, so getopt_long returns the id. The two markers name no
    // option and fall through to the all-zero entry.
    switch (id) {
        case opt_help: return {"help", no_argument, nullptr, opt_help};
        case opt_shape: return {"shape", required_argument, nullptr, opt_shape};
        case opt_dt: return {"dt", required_argument, nullptr, opt_dt};
        case opt_rigidity: return {"rigidity", required_argument, nullptr, opt_rigidity};
        case opt_export: return {"export", required_argument, nullptr, opt_export};
        case opt_output_dir: return {"output-dir", required_argument, nullptr, opt_output_dir};
        case opt_report: return {"report", no_argument, nullptr, opt_report};
        case opt_threads: return {"threads", required_argument, nullptr, opt_threads};
        case opt_version: return {"version", no_argument, nullptr, opt_version};
        case opt_no_pause: return {"no-pause", no_argument, nullptr, opt_no_pause};
        case first_mode_option:
        case first_shape_option: break;
    }
    return {nullptr, 0, nullptr, 0};
}

}  // namespace

std::vector<option> option_table(std::initializer_list<CommonOption> common, std::span<const option> own, ShapeOptions shapes) {
    std::vector<option> list;
    for (const CommonOption id : common) list.push_back(common_entry(id));
    list.insert(list.end(), own.begin(), own.end());
    // Shape option i gets the id first_shape_option + i, which indexes shape_option_names(). Its
    // c_str() points into that static list, so the table's names stay valid for the whole run.
    if (shapes == ShapeOptions::taken) {
        const std::vector<std::string>& names = shape_option_names();
        for (std::size_t i = 0; i < names.size(); ++i)
            list.push_back({names[i].c_str(), required_argument, nullptr, first_shape_option + static_cast<int>(i)});
    }
    // getopt_long stops its scan of the table at this all-zero entry.
    list.push_back({nullptr, 0, nullptr, 0});
    return list;
}

OptionReader::OptionReader(int argc, char** argv, const option* table) : argc_(argc), argv_(argv), table_(table) {
    // getopt prints nothing itself; its '?' and ':' returns are worded by unusable_option instead.
    opterr = 0;
    optind = 0;  // a full reset, also of getopt's internal state
}

std::optional<OptionReader::Option> OptionReader::next() {
    // Once a help, a version or an error has ended the reading, later calls read nothing further.
    if (action_ != CommandAction::run) return std::nullopt;
    const int code = ::getopt_long(argc_, argv_, short_options, table_, nullptr);
    if (code == -1) return std::nullopt;
    if (code == '?' || code == ':') {
        action_ = CommandAction::usage_error;
        error_ = unusable_option(code, argv_, table_);
        return std::nullopt;
    }
    if (code == opt_help || code == opt_version) {
        action_ = code == opt_help ? CommandAction::help : CommandAction::version;
        return std::nullopt;
    }
    // An option without a value has a null optarg, which is passed on as "".
    return Option{code, find_option(table_, code)->name, optarg != nullptr ? optarg : ""};
}

int OptionReader::operand_index() const { return optind; }

const option* find_option(const option* table, int id) {
    // Scans up to the null-named terminator and returns nullptr when no entry has that id.
    for (const option* o = table; o->name != nullptr; ++o)
        if (o->val == id) return o;
    return nullptr;
}

// Every option some shape takes, each once, in the order of the shapes.
const std::vector<std::string>& shape_option_names() {
    // Built once; a name shared by several shapes keeps one entry and so one id.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Shape* shape : shapes())
            for (const ShapeOption& o : shape->options())
                if (std::find(list.begin(), list.end(), o.name) == list.end()) list.push_back(o.name);
        return list;
    }();
    return names;
}


std::string refused(const char* name, std::string_view value, const std::string& reason) {
    // For example, refused("dt", "abc", "not a number") gives "invalid value 'abc' for --dt: not a
    // number".
    return "invalid value '" + std::string(value) + "' for --" + name + ": " + reason;
}

namespace {

// Edits (insert, delete, replace, swap two neighbours) from a to b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i characters of a and the first j of b.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1u : 0u)});
            // Swapping two neighbours counts as one edit, so "trheads" is 1 from "threads".
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// A slip of the fingers: one edit in a short name, two in a long one.
constexpr std::size_t long_name = 8;

// "; did you mean '--rigidity'?" for the option one or two edits away,
// where exactly one is nearest.
std::string suggestion(std::string_view given, const option* table) {
    const std::size_t allowed = given.size() >= long_name ? 2 : 1;
    const char* best = nullptr;
    // Starting one past the allowance keeps out any name that is farther away; a later strictly
    // nearer name clears an earlier tie.
    std::size_t best_distance = allowed + 1;
    bool tie = false;
    for (const option* o = table; o->name != nullptr; ++o) {
        const std::size_t distance = edit_distance(given, o->name);
        if (distance < best_distance) {
            best = o->name;
            best_distance = distance;
            tie = false;
        } else if (distance == best_distance) {
            tie = true;
        }
    }
    if (best == nullptr || tie) return {};
    return "; did you mean '--" + std::string(best) + "'?";
}

}  // namespace

std::string unusable_option(int code, char** argv, const option* table) {
    // optind has moved past the word that held the option.
    const std::string_view word = argv[optind - 1];
    // For a known option, getopt_long leaves its id in optopt. An unknown long option leaves 0, so
    // the name is cut from the word itself instead.
    if (optopt != 0) {
        const option* o = find_option(table, optopt);
        if (code == ':') {
            if (o != nullptr) return "option '--" + std::string(o->name) + "' requires a value";
            return "option '-" + std::string(1, static_cast<char>(optopt)) + "' requires a value";
        }
        if (o != nullptr) return "option '--" + std::string(o->name) + "' takes no value";
        return "unrecognized option '-" + std::string(1, static_cast<char>(optopt)) + "'";
    }
    // "--thread=4" gives the name "--thread" and the bare "thread", which is one edit from
    // "threads".
    const std::string_view name = word.substr(0, word.find('='));
    const std::string_view bare = name.starts_with("--") ? name.substr(2) : std::string_view{};
    return "unrecognized option '" + std::string(name) + "'" + (bare.empty() ? std::string() : suggestion(bare, table));
}

// The names of the shapes, "brune, smoothed-brune, ...".
std::string shape_names() {
    std::string names;
    for (const Shape* shape : shapes()) {
        if (!names.empty()) names += ", ";
        names += shape->name();
    }
    return names;
}

namespace {

// "--tau, --corner-frequency or --rise-time".
std::string option_list(const Shape& shape) {
    const std::vector<ShapeOption> options = shape.options();
    std::string list;
    // One option gives "--tau" alone; two give "--a or --b".
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i > 0) list += i + 1 == options.size() ? " or " : ", ";
        list += "--" + options[i].name;
    }
    return list;
}

}  // namespace

MadeSource make_source(const Shape& shape, const ShapeValues& values) {
    const std::vector<ShapeOption> options = shape.options();
    // Each given option must be one this shape takes. The first foreign one refuses the run and
    // names what the shape does take; only then does shape.make check the values.
    for (const auto& entry : values.given()) {
        const std::string& name = entry.first;
        const std::string& value = entry.second;
        const auto taken = std::find_if(options.begin(), options.end(), [&](const ShapeOption& o) { return o.name == name; });
        if (taken == options.end())
            return Refusal{"--" + name + "=" + value + " cannot be used with --shape=" + std::string(shape.name()) +
                           ", which takes " + option_list(shape)};
    }
    return shape.make(values);
}

Checked<int> thread_option(std::string_view text) {
    const Checked<double> n = positive_decimal(text);
    // A refusal from positive_decimal becomes 0, so every bad text gets the single range message.
    const double count = std::holds_alternative<double>(n) ? std::get<double>(n) : 0.0;
    // The range test comes first, so the int cast only ever sees a value that fits; a fractional
    // count fails the equality.
    if (!(count >= 1.0 && count <= max_thread_option && count == static_cast<int>(count)))
        return Refusal{"not a whole number from 1 to 64"};
    return static_cast<int>(count);
}

Checked<double> rigidity_option(std::string_view text) {
    const Checked<double> mu = positive_decimal(text);
    // The parse's own refusal passes through unchanged; the negated range test also refuses NaN.
    if (std::holds_alternative<Refusal>(mu)) return mu;
    const double pa = std::get<double>(mu);
    if (!(pa >= min_rigidity_pa && pa <= max_rigidity_pa)) return Refusal{"outside 1e5 to 1e13 Pa"};
    return pa;
}

bool take_shared(int code, const char* name, std::string_view value, int& threads, bool& report, std::string& error) {
    // Returns false for any option that is not shared, leaving it to the caller. --no-pause is
    // accepted here without changing anything.
    switch (code) {
        case opt_threads: error = take(name, value, thread_option(value), threads); return true;
        case opt_report: report = true; return true;
        case opt_no_pause: return true;
        default: return false;
    }
}

std::string take_output_dir(const char* name, std::string_view value, std::string& into) {
    if (value.empty()) return refused(name, value, "the value is empty");
    // `into` is set before the check, so it already holds the value when the directory is refused.
    into = value;
    if (const std::string problem = directory_problem(into); !problem.empty()) return refused(name, value, problem);
    return {};
}

std::string directory_problem(const std::string& dir) {
    struct stat status {};
    // Only existence and being a directory are checked. A failed stat gives the system's message,
    // and "" means the directory is usable.
    if (::stat(dir.c_str(), &status) != 0) return std::strerror(errno);
    if (!S_ISDIR(status.st_mode)) return "not a directory";
    return {};
}

// "      --NAME=VALUE" and the text from the help's second column.
std::string help_entry(const std::string& left, const std::string& text) {
    constexpr std::size_t text_column = 32;
    std::string line = left;
    // A left part of 31 characters or fewer is padded out to column 32. A longer one keeps its own
    // line, and the text starts on the next line, indented 32.
    if (line.size() + 1 > text_column) {
        line += "\n";
        line.append(text_column, ' ');
    } else {
        line.resize(text_column, ' ');
    }
    return line + text + "\n";
}

std::string shape_help() {
    std::string text;
    for (const Shape* shape : shapes()) {
        text += help_entry("  " + std::string(shape->name()), std::string(shape->formula()));
        // An option shared by several shapes is listed again under each of them.
        for (const ShapeOption& o : shape->options()) text += help_entry("      --" + o.name + "=" + o.value_name, o.help);
    }
    return text;
}

}  // namespace exp_slipv

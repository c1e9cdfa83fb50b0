/*
 * Reads the function file each block names and forms from them the moment they release and, where
 * dt is known, the moment rate. read_function_files walks the sources in order: the first named
 * file fixes, through opening_for, the folder every later relative name is opened from, and the
 * first source's values are kept for later blocks that say "reuse". Each file's faults become
 * findings on the list at its block's 14th line, and once all are read every file shorter than the
 * longest is flagged. The summed rate is then integrated into the running moment.
 */
#include "inspect/cmt/function_files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <algorithm>
#include <vector>

#include "model/model_error.hpp"
#include "moment/record_limits.hpp"

namespace exp_slipv {

namespace {

constexpr std::string_view reuse_word = "reuse";
// A last value this close to 1 is 1 as written.
constexpr double final_value_tolerance = 1e-6;

// stat follows links, so a link to a regular file passes; folders, FIFOs and devices fail.
bool is_file(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A name in the current folder stays as written instead of becoming "./name".
std::string joined(const std::string& folder, const std::string& name) { return folder == "." ? name : folder + "/" + name; }

// The name's last folder and its file: "DATA/STF/f_1" -> "STF/f_1".
std::string last_two(const std::string& name) {
    const std::size_t last = name.rfind('/');
    // A name with no slash, or only a leading one, comes back whole, as does one with a single
    // slash like "STF/f_1".
    if (last == std::string::npos || last == 0) return name;
    const std::size_t before = name.rfind('/', last - 1);
    return before == std::string::npos ? name : name.substr(before + 1);
}

// How relative names are opened: from a folder, or beside the list by
// their last two parts.
struct Opening {
    std::string folder;
    bool last_two_only = false;
    std::string path(const std::string& name) const {
        // Absolute names ignore the folder.
        if (name.starts_with('/')) return name;
        return joined(folder, last_two_only ? last_two(name) : name);
    }
};

// Only the first named file is searched for; every other relative name is opened the same way.
// With the list at "run/DATA/CMTSOLUTION" naming "DATA/STF/f_1", the tries are
// run/DATA/DATA/STF/f_1, run/DATA/../DATA/STF/f_1 and ./DATA/STF/f_1, then run/DATA/STF/f_1 by the
// last two parts; if none exists the name is kept whole beside the list and the file is then
// reported missing.
Opening opening_for(const std::string& first_name, const std::string& list_path) {
    const std::string list_folder = folder_of(list_path);
    for (const std::string& folder : {list_folder, joined(list_folder, ".."), std::string(".")})
        if (is_file(joined(folder, first_name))) return {folder, false};
    if (is_file(joined(list_folder, last_two(first_name)))) return {list_folder, true};
    return {list_folder, false};
}

struct FunctionValues {
    bool opened = false;
    std::string error;           // why it could not be opened or read
    std::int64_t bad_line = 0;   // the first line that is not one number
    std::vector<double> values;
};

FunctionValues read_values(const std::string& path) {
    FunctionValues f;
    // Only a regular file is opened: a FIFO in its place would hold the
    // run.
    if (!is_file(path)) {
        f.error = "no such file";
        return f;
    }
    std::ifstream in(path);
    if (!in) {
        f.error = std::strerror(errno);
        return f;
    }
    f.opened = true;
    std::string line;
    // Every line is counted, comments and blanks too, so bad_line matches the file's own
    // numbering.
    for (std::int64_t number = 1; std::getline(in, line); ++number) {
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#' || line[first] == '!') continue;
        const std::size_t last = line.find_last_not_of(" \t\r");
        const std::string word = line.substr(first, last + 1 - first);
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        // The trimmed line must be one finite number: "0.5 0.6", "nan" and "inf" are bad. A bad
        // line is skipped, so the values after it move one step earlier.
        if (end != word.c_str() + word.size() || !std::isfinite(v)) {
            if (f.bad_line == 0) f.bad_line = number;
            continue;
        }
        f.values.push_back(v);
    }
    // bad() marks a failed read; reaching the end sets only eof and fail, which leave error empty.
    if (in.bad()) f.error = "cannot be read";
    return f;
}

// Each value's step over the one before (the first over 0) times M0 over dt lands at sample shift
// + k. Values 0, 0.5, 1 with M0 2e18 and dt 0.1 add 0, 1e19 and 1e19.
void add_rate(MomentRate& rate, const std::vector<double>& f, std::int64_t shift, double moment_nm, double dt,
              std::int64_t line) {
    const std::int64_t end = shift + static_cast<std::int64_t>(f.size());
    // Checked before the resize, so the vector never grows past the bound.
    if (end > max_moment_rate_samples)
        throw ModelError{line, "the moment rate would need more than " + std::to_string(max_moment_rate_samples) +
                                   " samples of dt = " + std::to_string(dt) + " s to reach this source's function's end"};
    // A negative end leaves the size alone; samples before 0 are dropped below, so their moment is
    // missing from the rate though not from released_nm.
    if (end > static_cast<std::int64_t>(rate.rate.size())) rate.rate.resize(static_cast<std::size_t>(std::max<std::int64_t>(end, 0)), 0.0);
    for (std::size_t k = 0; k < f.size(); ++k) {
        const std::int64_t at = shift + static_cast<std::int64_t>(k);
        if (at < 0) continue;
        const double step = f[k] - (k > 0 ? f[k - 1] : 0.0);
        rate.rate[static_cast<std::size_t>(at)] += moment_nm * step / dt;
    }
}

}  // namespace

FunctionFiles read_function_files(CmtList& list, const std::string& list_path, double dt) {
    FunctionFiles out;
    out.rate.dt = dt;
    std::optional<Opening> opening;
    std::vector<double> first_function;
    // -1 marks sources with no file read (reuse, missing or skipped), which are never flagged
    // short.
    std::vector<std::int64_t> lengths(list.sources.size(), -1);
    for (std::size_t i = 0; i < list.sources.size(); ++i) {
        const CmtSource& s = list.sources[i];
        if (s.function.empty() || !s.usable) continue;
        const std::vector<double>* values = nullptr;
        std::int64_t shift = 0;
        FunctionValues read;
        if (s.function == reuse_word) {
            ++out.reused;
            // A first block saying reuse is counted but has no function to take, so it adds
            // nothing.
            if (i == 0) continue;
            values = &first_function;
            // Bounded before the cast: a shift past the record's bound is
            // refused by the rate.
            const double steps = dt > 0.0 ? std::nearbyint(s.time_shift_s / dt) : 0.0;
            shift = static_cast<std::int64_t>(std::clamp(steps, -2.0 * max_moment_rate_samples, 2.0 * max_moment_rate_samples));
        } else {
            ++out.files;
            if (!opening) {
                opening = opening_for(s.function, list_path);
                out.read_from = opening->folder;
            }
            const std::string path = opening->path(s.function);
            read = read_values(path);
            if (!read.opened) {
                // A missing file adds neither moment nor rate.
                list.findings.add(CmtFinding::function_missing, s.line + cmt_block_lines, path + ": " + read.error);
                continue;
            }
            // Values read around a bad line are still used.
            if (read.bad_line > 0 || !read.error.empty())
                list.findings.add(CmtFinding::function_unreadable, s.line + cmt_block_lines,
                                  path + (read.error.empty() ? ":" + std::to_string(read.bad_line) : ": " + read.error));
            lengths[i] = static_cast<std::int64_t>(read.values.size());
            out.longest = std::max(out.longest, lengths[i]);
            if (!read.values.empty() && read.values.front() != 0.0)
                list.findings.add(CmtFinding::function_not_zero_at_start, s.line + cmt_block_lines,
                                  path + " starts at " + std::to_string(read.values.front()));
            if (read.values.empty() || std::fabs(read.values.back() - 1.0) > final_value_tolerance)
                list.findings.add(CmtFinding::function_not_final_at_end, s.line + cmt_block_lines,
                                  path + (read.values.empty() ? " holds no value" : " ends at " + std::to_string(read.values.back())));
            // Only source 1's values are kept; if its file is missing or it is not usable,
            // first_function stays empty and every reuse block is skipped below.
            if (i == 0) first_function = read.values;
            values = &read.values;
        }
        if (values->empty()) continue;
        // A last value of 0.98 counts 98% of the source's M0.
        out.released_nm += s.moment_nm * values->back();
        if (dt > 0.0) add_rate(out.rate, *values, shift, s.moment_nm, dt, s.line + cmt_block_lines);
    }
    // Each file is measured against the longest of all the files.
    for (std::size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] >= 0 && lengths[i] < out.longest)
            list.findings.add(CmtFinding::function_short, list.sources[i].line + cmt_block_lines,
                              std::to_string(lengths[i]) + " values, the longest " + std::to_string(out.longest));
    // The moment: the running sum of the rate's steps.
    double moment = 0.0;
    out.rate.moment.reserve(out.rate.rate.size());
    // With dt 0 no rate was formed, so the moment stays empty too.
    for (const double r : out.rate.rate) out.rate.moment.push_back(moment += r * dt);
    return out;
}

}  // namespace exp_slipv

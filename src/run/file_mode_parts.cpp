/*
 * Holds the shared plumbing of the modes that write files. It joins output paths and checks that
 * every output can be written before announcing any of them. It reports an unusable or unreadable
 * file, or memory that ran out, as one line on standard error before abandoning with a status.
 * run_file_mode wraps a run between start-up and stop and turns bad_alloc into that memory report.
 */
#include "run/file_mode_parts.hpp"

#include <sys/stat.h>

#include <cstring>
#include <new>

#include "command_line/program_identity.hpp"
#include "textio/byte_output.hpp"
#include "textio/run_frame.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

std::string output_path(const std::string& dir, std::string_view file) {
    std::string path = dir;
    // A slash is added only when dir lacks one: "out" and "out/" both give "out/a.csv", and an
    // empty dir gives "a.csv".
    if (!path.empty() && path.back() != '/') path += '/';
    return path += file;
}

void announce_outputs(const std::string& dir, const std::vector<OutputFile>& files) {
    for (const OutputFile& file : files)
        textio::write_bytes(textio::output_unit,
                            " " + file.claim + " " + output_path(dir, file.name) + (file.folder ? "/" : "") + "\n");
}

void check_outputs_writable(const std::string& dir, const std::vector<OutputFile>& files) {
    for (const OutputFile& output : files) {
        const std::string& file = output.name;
        // A folder is replaced by a new one made beside it: its directory
        // must take a new entry, and the name must be a folder's or free.
        struct stat status {};
        const std::string path = output_path(dir, file);
        // A folder output is refused when something other than a folder stands at its path.
        const bool not_folder = output.folder && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
        // A folder is probed under its path + ".new", the name of the new one that is made beside
        // it.
        const textio::WriteProbe probe = textio::probe_writable(output.folder ? path + ".new" : path, true);
        // The first output that fails abandons the run, so the outputs after it are not checked.
        if (!not_folder && probe.verdict == textio::WriteProbe::Verdict::writable) continue;
        const std::string reason = not_folder ? "a file of that name is in the way of the folder"
                                   : probe.verdict == textio::WriteProbe::Verdict::read_only
                                       ? "the file may only be read"
                                       : std::string(std::strerror(probe.error));
        textio::write_bytes(textio::error_unit, std::string(program_name) + ": cannot write " + file + " in " +
                                                    (dir.empty() ? std::string(".") : dir) + ": " + reason + "\n");
        textio::abandon(textio::status_fatal_report);
    }
}

void refuse_file(const std::string& path, const ModelError& error, int status) {
    std::string where = path;
    // A line of 0 or less leaves the path without a ":LINE".
    if (error.line > 0) where += ":" + std::to_string(error.line);
    textio::write_bytes(textio::error_unit, std::string(program_name) + ": " + where + ": " + error.what + "\n");
    textio::abandon(status);
}

void fail_reading(const ModelReadFailure& failure) {
    textio::write_bytes(textio::error_unit, std::string(program_name) + ": " + failure.what + "\n");
    textio::abandon(textio::status_fatal_report);
}

void run_file_mode(int argc, char** argv, const std::function<void()>& run) {
    textio::start_up(argc, argv);
    try {
        // Only bad_alloc is caught here, and stop is reached only when run returns.
        run();
    } catch (const std::bad_alloc&) {
        fail_out_of_memory();
    }
    textio::stop();
}

void fail_out_of_memory() {
    textio::write_bytes(textio::error_unit,
                        std::string(program_name) + ": out of memory: the run needs more than the machine gives it; no file was changed\n");
    textio::abandon(textio::status_fatal_report);
}

}  // namespace exp_slipv

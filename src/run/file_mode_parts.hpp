// What the modes that read a user's file and write files of their own
// share: where the files go, and the ends of a file that cannot be used or
// read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_error.hpp"

namespace exp_slipv {

// The file in dir, or in the current directory for an empty dir.
std::string output_path(const std::string& dir, std::string_view file);

// A file a run writes: its unit, its name in the output folder, and what
// the transcript calls it.
struct OutputFile {
    int unit;
    std::string name;
    std::string claim;  // "Moment-rate function is stored in"
    bool folder = false;  // a folder of files, replaced whole
};

// Every file the run will write is known to be writable before the console
// claims any of them: the first that is not ends the run with "exp-slipv:
// cannot write FILE in DIR: reason" and the fatal-report status, nothing
// changed.
void check_outputs_writable(const std::string& dir, const std::vector<OutputFile>& files);
// " CLAIM PATH" on the console, a line a file.
void announce_outputs(const std::string& dir, const std::vector<OutputFile>& files);

// "exp-slipv: FILE:LINE: what" on standard error, and the run ends with
// `status`, every file it was replacing left as it was.
[[noreturn]] void refuse_file(const std::string& path, const ModelError& error, int status);
// "exp-slipv: what" and the fatal-report status.
[[noreturn]] void fail_reading(const ModelReadFailure& failure);
// Memory that ran out, anywhere in the run: one line and the fatal-report
// status; every file being replaced stays as it was.
[[noreturn]] void fail_out_of_memory();

// The frame of a mode's run: the start-up, the run, memory that runs out
// reported as one line, the stop.
[[noreturn]] void run_file_mode(int argc, char** argv, const std::function<void()>& run);

}  // namespace exp_slipv

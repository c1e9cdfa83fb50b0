// The helper for the binary formats (exp-slipv-binary), run as a child:
// found beside the program or in its libexec folder, fed on its standard
// input, and its one-line account of a failure read from its standard
// error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include <thread>

namespace exp_slipv {

// The folder the helper is looked for in (beside the program, or in its
// installed libexec folder): by default the running program's; a host that
// is not the program (a Python interpreter) names the program's.
void set_program_folder(std::string folder);

// How the helper ended.
struct HelperEnd {
    bool ok = false;
    int error = 0;             // the system's error it reported (0: none)
    std::string call;          // the call that failed, as the report names it
    std::string text_problem;  // where its input was not what was promised
    int signal = 0;            // the signal that ended it, if one did
};

class HelperProcess {
public:
    // Starts the helper with these arguments, its standard output kept for
    // receive() where `output`, else discarded; a failure to start it
    // throws HelperMissing.
    explicit HelperProcess(const std::vector<std::string>& arguments, bool output = false);
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess();
    // Hands bytes to its standard input; false where it no longer takes
    // them (it ended: finish() says why).
    bool send(std::string_view bytes);
    // Takes what it wrote on its standard output, up to `capacity` bytes;
    // 0 at its end.
    std::size_t receive(char* into, std::size_t capacity);
    // Closes its input and waits for its end.
    HelperEnd finish();

private:
    pid_t pid_ = -1;
    int input_ = -1, output_ = -1, errors_ = -1;
    std::thread::id main_thread_;
};

struct HelperMissing {
    std::string reason;
};

}  // namespace exp_slipv

// The helper for the binary formats (exp-slipv-binary), run as a child:
// found beside the program or in its libexec folder, fed on its standard
// input, and its one-line account of a failure read from its standard
// error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace exp_slipv {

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
    // Starts the helper with these arguments; a failure to start it throws
    // HelperMissing.
    explicit HelperProcess(const std::vector<std::string>& arguments);
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;
    ~HelperProcess();
    // Hands bytes to its standard input; false where it no longer takes
    // them (it ended: finish() says why).
    bool send(std::string_view bytes);
    // Closes its input and waits for its end.
    HelperEnd finish();

private:
    pid_t pid_ = -1;
    int input_ = -1, errors_ = -1;
};

struct HelperMissing {
    std::string reason;
};

}  // namespace exp_slipv

#include "binary/helper_failure.hpp"

#include <cerrno>
#include <string>

#include "textio/units.hpp"

namespace exp_slipv {

void fail_helper_writing(int unit, const HelperEnd& end) {
    if (end.signal != 0)
        textio::fail_replacement(unit, "exp-slipv-binary, which writes it, ended on signal " + std::to_string(end.signal), "write");
    if (end.call.empty()) textio::fail_replacement(unit, "exp-slipv-binary, which writes it, failed: " + end.text_problem, "write");
    // A library that writes as it creates the file fails on a write.
    const bool writing = end.error == ENOSPC || end.error == EDQUOT || end.error == EFBIG || end.error == EIO;
    textio::fail_replacement(unit, end.error, writing ? "write" : end.call.c_str());
}

}  // namespace exp_slipv

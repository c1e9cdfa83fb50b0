// A helper that failed to write a file, reported as the program's own
// failure to write it, and the run's files left as they were.
#pragma once

#include "binary/helper_process.hpp"

namespace exp_slipv {

[[noreturn]] void fail_helper_writing(int unit, const HelperEnd& end);

}  // namespace exp_slipv

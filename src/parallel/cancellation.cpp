/*
 * Holds the one process-wide cancel flag, created on first use.
 */
#include "parallel/cancellation.hpp"

namespace exp_slipv {

std::atomic<bool>& cancel_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace exp_slipv

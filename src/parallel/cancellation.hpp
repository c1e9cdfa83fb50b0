// Long work that a host may ask to stop: the Python module, when its
// caller presses Ctrl-C.  The long loops call throw_if_cancelled(), which
// throws Cancelled once it is asked.  The program never asks: its signals
// end a run their own way.
#pragma once

#include <atomic>

namespace exp_slipv {

struct Cancelled {};

std::atomic<bool>& cancel_flag();

inline void throw_if_cancelled() {
    if (cancel_flag().load(std::memory_order_relaxed)) throw Cancelled{};
}

}  // namespace exp_slipv

// Threads that never take a signal: the run's signal reports act on the
// main thread's state, so every other thread starts with the signals the
// run handles blocked (the faults a thread itself raises stay deliverable).
#pragma once

#include <signal.h>

#include <functional>
#include <thread>

namespace textio {

// Blocks every signal the run acts on while it lives; threads started
// meanwhile inherit the mask.
class SignalsBlocked {
public:
    SignalsBlocked();
    ~SignalsBlocked();
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

std::jthread start_quiet_thread(std::function<void()> body);

}  // namespace textio

/*
 * Starts threads with the run's handled signals blocked, by setting the caller's mask around each
 * thread's creation.
 */
#include "textio/quiet_thread.hpp"

#include <pthread.h>

namespace textio {

SignalsBlocked::SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    for (int fault : {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGABRT}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
}

SignalsBlocked::~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

std::jthread start_quiet_thread(std::function<void()> body) {
    // The new thread copies this mask; the caller's own mask returns when `blocked` ends.
    const SignalsBlocked blocked;
    return std::jthread(std::move(body));
}

}  // namespace textio

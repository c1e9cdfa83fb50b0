/*
 * Builds argv-style word lists for the modes' parsers and runs long work on a thread of its own
 * while the interpreter's lock is released. The waiting thread wakes every 100 ms, takes the lock
 * back to poll Python for signals, and raises the shared cancel flag on an interrupt. Once the
 * work ends, it either clears the flag and reraises the Python error or rethrows the work's own
 * exception.
 */
#include "python/bindings.hpp"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "parallel/cancellation.hpp"
#include "parallel/parallel.hpp"

namespace exp_slipv::python {

namespace {

// How often the waiting interpreter looks for Ctrl-C.
constexpr std::chrono::milliseconds signal_check{100};

}  // namespace

Words::Words(std::vector<std::string> words) : words_(std::move(words)) {
    for (std::string& word : words_) pointers_.push_back(word.data());
    // The trailing null ends argv as C mains expect, and argc leaves it out; the pointers point
    // into words_'s strings.
    pointers_.push_back(nullptr);
}

void refuse_arguments(const std::string& error) { throw std::invalid_argument(error); }

void run_interruptible(const std::function<void()>& work) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::exception_ptr error;
    bool interrupted = false;
    {
        py::gil_scoped_release free;
        // Started with the stop signals blocked: Ctrl-C reaches the
        // interpreter's thread, whose handler only marks it.
        std::jthread worker = start_thread([&] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            done = true;
            ended.notify_all();
        });
        std::unique_lock lock(mutex);
        while (!ended.wait_for(lock, signal_check, [&] { return done; })) {
            // After an interrupt, polling stops and the loop only waits for the work to see the
            // cancel flag and end.
            if (interrupted) continue;
            lock.unlock();
            {
                py::gil_scoped_acquire held;
                interrupted = PyErr_CheckSignals() != 0;
            }
            if (interrupted) cancel_flag().store(true);
            lock.lock();
        }
    }
    // An interrupt wins over any exception the work threw, which is dropped; the flag is cleared
    // first so the next call starts unflagged.
    if (interrupted) {
        cancel_flag().store(false);
        throw py::error_already_set();
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace exp_slipv::python

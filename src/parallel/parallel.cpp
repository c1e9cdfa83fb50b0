/*
 * Runs work on several threads, with the calling thread taking a share. run_tasks hands indexes
 * 0..count-1 to one thread each, with index 0 run on the caller. ordered_pipeline lets workers
 * produce texts in any order while the caller consumes them strictly by index, through a ring of
 * slots guarded by one mutex and two condition variables. In both, an exception from any thread is
 * kept and rethrown on the caller only after every thread has been joined. Threads are started
 * while a textio::SignalsBlocked object is alive.
 */
#include "parallel/parallel.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "textio/quiet_thread.hpp"

namespace exp_slipv {

namespace {

constexpr int max_threads = 64;

}  // namespace

int default_thread_count() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count is unknown; the result is also capped at
    // max_threads.
    if (cores == 0) return 1;
    return cores > max_threads ? max_threads : static_cast<int>(cores);
}

std::jthread start_thread(std::function<void()> body) { return textio::start_quiet_thread(std::move(body)); }

void run_tasks(int count, const std::function<void(int)>& task) {
    if (count <= 1) {
        task(0);
        return;
    }
    // One slot per task, so each thread writes only its own element and needs no lock.
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(count));
    std::vector<std::jthread> threads;
    threads.reserve(static_cast<std::size_t>(count - 1));
    {
        const textio::SignalsBlocked blocked;
        for (int i = 1; i < count; ++i)
            threads.emplace_back([&, i] {
                try {
                    task(i);
                } catch (...) {
                    errors[static_cast<std::size_t>(i)] = std::current_exception();
                }
            });
    }
    try {
        task(0);
    } catch (...) {
        errors[0] = std::current_exception();
    }
    // Every thread is joined before any rethrow, since the threads refer to task and errors. The
    // lowest-indexed error is the one rethrown.
    for (std::jthread& t : threads) t.join();
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
}

void ordered_pipeline(std::size_t count, int threads, const std::function<void(std::size_t, std::string&)>& produce,
                      const std::function<void(std::size_t, const std::string&)>& consume) {
    // With one thread, a single buffer is reused and produce and consume simply alternate.
    if (threads <= 1) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text.clear();
            produce(i, text);
            consume(i, text);
        }
        return;
    }
    struct Slot {
        std::string text;
        bool ready = false;
    };
    // Workers may run up to ring indexes ahead of the consumer. With 4 threads there are 8 slots,
    // and index 11 reuses slot 3 only once index 3 has been consumed.
    const std::size_t ring = 2 * static_cast<std::size_t>(threads);
    std::vector<Slot> slots(ring);
    std::mutex mutex;
    std::condition_variable made, taken;
    std::size_t next = 0, consumed = 0;
    bool failed = false;
    std::exception_ptr error;
    const auto work = [&] {
        std::string text;
        for (;;) {
            std::size_t i = 0;
            {
                std::unique_lock lock(mutex);
                // The condition next < consumed + ring keeps a worker from claiming an index whose
                // slot still holds an unconsumed text.
                taken.wait(lock, [&] { return failed || next >= count || next < consumed + ring; });
                if (failed || next >= count) return;
                i = next++;
            }
            text.clear();
            try {
                produce(i, text);
            } catch (...) {
                const std::lock_guard lock(mutex);
                failed = true;
                // Only the first failure is kept; both waits are woken so that workers and the
                // consumer see failed.
                if (!error) error = std::current_exception();
                made.notify_all();
                taken.notify_all();
                return;
            }
            {
                const std::lock_guard lock(mutex);
                // The swap hands the text to the slot and takes back the slot's old buffer, so
                // allocations are reused.
                slots[i % ring].text.swap(text);
                slots[i % ring].ready = true;
            }
            made.notify_all();
        }
    };
    std::vector<std::jthread> workers;
    {
        const textio::SignalsBlocked blocked;
        for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    }
    // Used when consume throws: it sets failed so the workers stop, then joins them before the
    // rethrow, since they refer to this frame's locals.
    const auto stop = [&] {
        {
            const std::lock_guard lock(mutex);
            failed = true;
        }
        taken.notify_all();
        for (std::jthread& w : workers) w.join();
    };
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = slots[i % ring];
        {
            std::unique_lock lock(mutex);
            made.wait(lock, [&] { return failed || slot.ready; });
            // failed with no ready slot means a producer threw; the loop stops, and the error is
            // rethrown after the join below.
            if (!slot.ready) break;
        }
        try {
            consume(i, slot.text);
        } catch (...) {
            stop();
            throw;
        }
        {
            const std::lock_guard lock(mutex);
            slot.ready = false;
            ++consumed;
        }
        taken.notify_all();
    }
    // The workers return on their own once next reaches count.
    for (std::jthread& w : workers) w.join();
    if (error) std::rethrow_exception(error);
}

IndexRange part_of(std::size_t size, int part, int parts) {
    const std::size_t p = static_cast<std::size_t>(part), n = static_cast<std::size_t>(parts);
    // Consecutive parts share their bounds and together cover [0, size). For size 10 in 3 parts:
    // [0,3), [3,6), [6,10).
    return {size * p / n, size * (p + 1) / n};
}

}  // namespace exp_slipv

/*
 * Wraps a read-only file descriptor for an SRF file and hands out a read function that the text
 * chunk reader calls, possibly from several threads. Each read also copies the first bytes into a
 * head shared under a mutex and a flag, for head() to show later. The constructor throws
 * ModelReadFailure when the file cannot be opened or statted, or is a directory. peek_head and
 * replaying let a caller look at the first bytes before parsing and then give them back in front
 * of the rest, so nothing read for the peek is lost.
 */
#include "inspect/srf_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "model/model_error.hpp"
#include "textio/signals.hpp"

namespace exp_slipv {

namespace {

std::string system_reason(const char* what, const std::string& path, int error) {
    return std::string(what) + " '" + path + "': " + std::strerror(error);
}

}  // namespace

SrfFile::SrfFile(std::string path) : path_(std::move(path)) {
    // Retried on EINTR, so a signal arriving during open does not fail it.
    do {
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw ModelReadFailure{system_reason("cannot open", path_, errno)};
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        ::close(fd_);
        throw ModelReadFailure{system_reason("cannot read", path_, error)};
    }
    if (S_ISDIR(status.st_mode)) {
        ::close(fd_);
        throw ModelReadFailure{system_reason("cannot read", path_, EISDIR)};
    }
    if (S_ISREG(status.st_mode)) size_ = static_cast<std::uint64_t>(status.st_size);
}

SrfFile::~SrfFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadBytes SrfFile::reader() {
    // Captured when reader() is called: the calling thread counts as the main thread for signal
    // handling inside the returned function.
    const std::thread::id main_thread = std::this_thread::get_id();
    return [this, main_thread](char* into, std::size_t capacity) -> std::size_t {
        const bool on_main_thread = std::this_thread::get_id() == main_thread;
        for (;;) {
            // A pipe or FIFO may keep the main thread waiting: there an
            // interrupt must end the wait.  Other threads block the stop
            // signals; the main thread acts on them.
            if (on_main_thread && textio::wait_for(fd_, POLLIN) == textio::Wait::interrupted) textio::check_stop_request();
            const ssize_t count = ::read(fd_, into, capacity);
            if (count >= 0) {
                keep_head(into, static_cast<std::size_t>(count));
                return static_cast<std::size_t>(count);
            }
            if (errno != EINTR) throw ModelReadFailure{system_reason("cannot read", path_, errno)};
            if (on_main_thread) textio::check_stop_request();
        }
    };
}

void SrfFile::keep_head(const char* bytes, std::size_t count) {
    // Past the head every read only checks the flag.
    if (head_full_.load(std::memory_order_acquire)) return;
    const std::lock_guard<std::mutex> lock(head_mutex_);
    // The mutex serialises concurrent readers, and appending stops at head_bytes: reads of 3000
    // then 3000 bytes keep 3000 and then 1096.
    if (head_.size() < head_bytes) head_.append(bytes, std::min(count, head_bytes - head_.size()));
    if (head_.size() >= head_bytes) head_full_.store(true, std::memory_order_release);
}

std::string SrfFile::head() const {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    const std::lock_guard<std::mutex> lock(head_mutex_);
    return head_.starts_with(byte_order_mark) ? head_.substr(byte_order_mark.size()) : head_;
}

std::string peek_head(const ReadBytes& read, std::size_t bytes, const std::function<bool(std::string_view)>& enough) {
    std::string head;
    // enough is asked before each read, so a head that already tells the kind of file stops
    // further reads.
    while (head.size() < bytes && !enough(head)) {
        const std::size_t had = head.size();
        head.resize(bytes);
        const std::size_t got = read(head.data() + had, bytes - had);
        head.resize(had + got);
        // A zero count is the end of the file, and head has already been cut back to what was
        // read.
        if (got == 0) break;
    }
    return head;
}

ReadBytes replaying(std::string head, ReadBytes rest) {
    auto given = std::make_shared<std::size_t>(0);
    auto kept = std::make_shared<std::string>(std::move(head));
    return [given, kept, rest = std::move(rest)](char* into, std::size_t capacity) -> std::size_t {
        // given and kept are shared, so every copy of the returned function continues from the
        // same place in the head.
        if (*given < kept->size()) {
            const std::size_t count = std::min(capacity, kept->size() - *given);
            std::memcpy(into, kept->data() + *given, count);
            *given += count;
            return count;
        }
        return rest(into, capacity);
    };
}

}  // namespace exp_slipv

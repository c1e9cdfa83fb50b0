// An SRF file opened for reading, as the text chunks read it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <functional>
#include <string>
#include <string_view>

#include "srf/reading/text_chunks.hpp"

namespace exp_slipv {

class SrfFile {
public:
    // ModelReadFailure when it cannot be opened or is a directory.
    explicit SrfFile(std::string path);
    ~SrfFile();
    SrfFile(const SrfFile&) = delete;
    SrfFile& operator=(const SrfFile&) = delete;

    // Reads from the file; a failure is a ModelReadFailure.
    ReadBytes reader();
    // Its size where it is a regular file, else 0.
    std::uint64_t size() const { return size_; }
    // Its first bytes read so far (up to head_bytes), without a UTF-8
    // byte-order mark: what tells another kind of file by sight.
    std::string head() const;

private:
    static constexpr std::size_t head_bytes = 4096;
    void keep_head(const char* bytes, std::size_t count);
    mutable std::mutex head_mutex_;
    std::atomic<bool> head_full_{false};
    std::string head_;
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The file's first bytes, read from `read` until `enough` says they tell
// what the file is, they are `bytes` long, or the file ends: no more than
// that, so as not to wait on a pipe for more.
std::string peek_head(const ReadBytes& read, std::size_t bytes, const std::function<bool(std::string_view)>& enough);
// A reader that gives `head` first, then what `rest` gives.
ReadBytes replaying(std::string head, ReadBytes rest);

}  // namespace exp_slipv

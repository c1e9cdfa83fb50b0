// The bytes of a chunk: a buffer that grows without filling its new room
// (a read fills it at once), keeps its capacity from chunk to chunk, and
// is seen as a string_view.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace exp_slipv {

class ChunkBytes {
public:
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char operator[](std::size_t i) const { return bytes_[i]; }
    char back() const { return bytes_[size_ - 1]; }
    operator std::string_view() const { return {bytes_.get(), size_}; }

    void assign(std::string_view text) {
        size_ = 0;
        append(text);
    }
    void append(std::string_view text) {
        if (text.empty()) return;  // an empty buffer has no bytes to copy to
        std::memcpy(room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    // Room for `more` bytes after the end, not filled; grow() counts what
    // was written there.
    char* room(std::size_t more) {
        if (size_ + more > capacity_) {
            const std::size_t capacity = std::max(size_ + more, 2 * capacity_);
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
            if (size_ > 0) std::memcpy(bigger.get(), bytes_.get(), size_);
            bytes_ = std::move(bigger);
            capacity_ = capacity;
        }
        return bytes_.get() + size_;
    }
    void grow(std::size_t written) { size_ += written; }
    void truncate(std::size_t size) { size_ = std::min(size_, size); }
    void drop_front(std::size_t count) {
        count = std::min(count, size_);
        std::memmove(bytes_.get(), bytes_.get() + count, size_ - count);
        size_ -= count;
    }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace exp_slipv

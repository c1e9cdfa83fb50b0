// The HDF5 library's calls as the helper makes them: each checked, its
// failure thrown with the system's error it left, and each identifier
// closed by its own call when dropped.
#pragma once

#include <hdf5.h>

#include <cerrno>

namespace exp_slipv {

// A failed call of the library: the system's error it left (0: none) and
// the report's word for the call (open, read, write, close).
struct Hdf5Failure {
    int error;
    const char* call;
};

// Each call is made with errno cleared, so that the error a failure leaves
// is its own; `what` is the report's word for it (open, write, close).
template <class Call>
auto checked(const char* what, Call call) {
    errno = 0;
    const auto result = call();
    if (result < 0) throw Hdf5Failure{errno, what};
    return result;
}

// An identifier of the library, closed by its own call when dropped; the
// file is closed by close(), whose failure counts.
class Handle {
public:
    Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
    Handle(Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&&) = delete;
    ~Handle() {
        if (id_ >= 0) close_(id_);
    }
    hid_t operator*() const { return id_; }
    void close(const char* what) {
        const hid_t id = id_;
        id_ = -1;
        checked(what, [&] { return close_(id); });
    }

private:
    hid_t id_;
    herr_t (*close_)(hid_t);
};

inline Handle made(const char* what, herr_t (*close)(hid_t), auto call) { return Handle(checked(what, call), close); }


}  // namespace exp_slipv

// What the Python module's bindings share: a mode's command line built from
// keyword arguments, vectors handed to numpy without a copy, long work run
// with the interpreter free and stopped by Ctrl-C, and the errors Python
// raises.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace exp_slipv::python {

namespace py = pybind11;

// A file the caller gave that cannot be used: raised as
// expslipv.InputError, whose message is "FILE:LINE: what".
struct InputFailure {
    std::string path;
    std::int64_t line = 0;
    std::string what;
};
// A file that cannot be read at all: raised as OSError.
struct ReadFailure {
    std::string what;
};

// The words of a command line: words[0] is the program's or the mode's.
class Words {
public:
    explicit Words(std::vector<std::string> words);
    int argc() const { return static_cast<int>(pointers_.size()) - 1; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

// A usage error of a mode's parser, raised as ValueError naming the option.
[[noreturn]] void refuse_arguments(const std::string& error);

// The options of a mode's command line, words[0] its first word ("exp-slipv",
// "rupture", "inspect"), read by the mode's own parser.
template <typename Parsed>
auto parse_mode(std::string first, const std::vector<std::string>& arguments, Parsed (*parse)(int, char**)) {
    std::vector<std::string> words{std::move(first)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    Words line(std::move(words));
    const Parsed parsed = parse(line.argc(), line.argv());
    if (parsed.action == Parsed::Action::usage_error) refuse_arguments(parsed.error);
    if (parsed.action != Parsed::Action::run) refuse_arguments("help and version are the command's, not the module's");
    return parsed.options;
}

// The vector's elements as a numpy array that owns them.
template <typename T>
py::array_t<T> to_array(std::vector<T>&& values) {
    auto* owner = new std::vector<T>(std::move(values));
    py::capsule free_owner(owner, [](void* p) { delete static_cast<std::vector<T>*>(p); });
    return py::array_t<T>({owner->size()}, {sizeof(T)}, owner->data(), free_owner);
}

// Runs work on a thread of its own while the interpreter is free; Ctrl-C
// (any error a signal handler raises) stops it within a tenth of a second
// and is raised here once the work has stopped.
void run_interruptible(const std::function<void()>& work);

}  // namespace exp_slipv::python

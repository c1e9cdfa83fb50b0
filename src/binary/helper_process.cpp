/*
 * Starts the binary-format helper as a child process with posix_spawn, joined to the parent by
 * pipes on its standard input, its standard error and, where asked, its standard output. The
 * helper is looked for first beside the running program, then in the libexec folder next to it;
 * that folder comes from /proc/self/exe unless set_program_folder has named one. A HelperProcess
 * is used in order: construct it, send and receive as needed, then finish. finish closes the
 * parent's ends, collects the helper's standard error and reaps it. The destructor kills and reaps
 * a helper that finish never reaped.
 */
#include "binary/helper_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include "textio/signals.hpp"

extern char** environ;

namespace exp_slipv {

namespace {

constexpr const char* helper_name = "exp-slipv-binary";

// Holds the folder set_program_folder names, and stays empty until one is named; being a
// function-local static, it exists before any caller reaches it.
std::string& named_program_folder() {
    static std::string folder;
    return folder;
}

// The folder of the running program.
std::string program_folder() {
    if (!named_program_folder().empty()) return named_program_folder();
    char path[PATH_MAX];
    // readlink writes no terminating null, so the returned length bounds the string; a failure or
    // empty result falls back to the current folder.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return ".";
    const std::string whole(path, static_cast<std::size_t>(length));
    const std::size_t slash = whole.rfind('/');
    // Everything before the last slash, so /usr/bin/prog gives /usr/bin; a path with no slash
    // gives the current folder.
    return slash == std::string::npos ? "." : whole.substr(0, slash);
}

// Beside the program (a build folder), else in its installed libexec folder.
std::string helper_path() {
    const std::string folder = program_folder();
    // The build folder is tried first, so a helper beside the program wins over an installed one;
    // only a file this process may execute counts.
    for (const std::string& candidate : {folder + "/" + helper_name, folder + "/../libexec/exp-slipv/" + helper_name})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    throw HelperMissing{std::string(helper_name) + ", which writes the binary formats, is neither beside the program nor in " +
                        folder + "/../libexec/exp-slipv: build or install the program whole"};
}

}  // namespace

void set_program_folder(std::string folder) { named_program_folder() = std::move(folder); }

HelperProcess::HelperProcess(const std::vector<std::string>& arguments, bool output)
    : main_thread_(std::this_thread::get_id()) {
    const std::string path = helper_path();
    // out stays at -1 where no output is asked for, which leaves output_ at -1 below.
    int input[2], errors[2], out[2] = {-1, -1};
    // O_CLOEXEC keeps these pipes out of the helper's program; the dup2 actions give the helper
    // its own copies, without the flag, on descriptors 0, 1 and 2.
    if (::pipe2(input, O_CLOEXEC) != 0) throw HelperMissing{std::string("no pipe for ") + helper_name};
    if (::pipe2(errors, O_CLOEXEC) != 0 || (output && ::pipe2(out, O_CLOEXEC) != 0)) {
        ::close(input[0]), ::close(input[1]);
        throw HelperMissing{std::string("no pipe for ") + helper_name};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    // Without a kept output the helper still gets a valid standard output, opened on /dev/null.
    if (output)
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
    // It starts with no signal blocked, and ends at an interrupt or a
    // termination request as the program does.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, stops;
    sigemptyset(&none);
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    // Needed because a spawned child otherwise keeps the parent's signal mask and every signal the
    // parent ignores.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // argv[0] is the helper's path; the const_cast only meets posix_spawn's signature, and path
    // and arguments outlive the call.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&pid_, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(input[0]);
    ::close(errors[1]);
    // With the child's ends closed in the parent, reads on errors_ and output_ see end of file
    // once the helper exits; otherwise finish() would wait on errors_ for ever.
    if (output) ::close(out[1]);
    input_ = input[1];
    errors_ = errors[0];
    output_ = out[0];
    // On a failed spawn every descriptor is closed and pid_ cleared, so the destructor neither
    // closes twice nor kills a process that never started.
    if (error != 0) {
        ::close(input_), ::close(errors_);
        if (output_ >= 0) ::close(output_);
        input_ = errors_ = output_ = -1;
        pid_ = -1;
        throw HelperMissing{path + " could not be started"};
    }
    // Written without blocking, so that a stop request is acted on at once.
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
}

// Reached without finish(), the helper is killed outright and reaped so no zombie remains; after
// finish() pid_ is -1 and only the descriptors are checked.
HelperProcess::~HelperProcess() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    if (errors_ >= 0) ::close(errors_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Retried while a signal interrupts the wait.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

// Loops until every byte is written: a partial write drops what went through, and a full pipe
// (EAGAIN, the descriptor being non-blocking) or an interrupted write waits for room instead of
// spinning.
bool HelperProcess::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(input_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        // EPIPE means nothing reads the helper's input any more; any other hard write error also
        // gives false, leaving the reason to finish().
        if (written < 0 && errno == EPIPE) return false;
        if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
        // A wait that reports an interruption hands over to check_stop_request before the write is
        // retried.
        if (textio::wait_for(input_, POLLOUT) == textio::Wait::interrupted) textio::check_stop_request();
    }
    return true;
}

std::size_t HelperProcess::receive(char* into, std::size_t capacity) {
    // Other threads block the stop signals: the main thread acts on them.
    const bool on_main_thread = std::this_thread::get_id() == main_thread_;
    for (;;) {
        // Only the main thread waits through wait_for; other threads read at once, output_ being a
        // blocking descriptor.
        if (on_main_thread && textio::wait_for(output_, POLLIN) == textio::Wait::interrupted) textio::check_stop_request();
        const ssize_t got = ::read(output_, into, capacity);
        if (got >= 0) return static_cast<std::size_t>(got);
        // Any other read error is taken as the end, like end of file.
        if (errno != EINTR && errno != EAGAIN) return 0;
    }
}

// Closing input first tells the helper its input is complete, so it can write its account and
// exit.
HelperEnd HelperProcess::finish() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (output_ >= 0) ::close(output_);
    output_ = -1;
    std::string said;
    char buffer[512];
    for (;;) {
        if (textio::wait_for(errors_, POLLIN) == textio::Wait::interrupted) textio::check_stop_request();
        const ssize_t got = ::read(errors_, buffer, sizeof buffer);
        if (got > 0) {
            // Appending stops once 4096 bytes are held, so at most 4096 + 511 are kept, but the
            // pipe is still drained to end of file so the helper never blocks on a full pipe.
            if (said.size() < 4096) said.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        break;
    }
    int status = 0;
    // Reaped only after its standard error has closed.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    HelperEnd end;
    // A helper ended by a signal reports only that signal; its words are not read.
    if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
        return end;
    }
    end.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (end.ok) return end;
    // Only the first line counts. "text" followed by words gives text_problem; otherwise a number
    // and a call name, so "28 write" gives error 28 and call write. A first word that is no number
    // gives error 0, and a line with no second word becomes text_problem, or a fixed phrase where
    // the line is empty.
    const std::string line = said.substr(0, said.find('\n'));
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "text") {
        std::getline(words >> std::ws, end.text_problem);
    } else {
        end.error = std::atoi(first.c_str());
        words >> end.call;
        if (end.call.empty()) end.text_problem = line.empty() ? "it ended with no account" : line;
    }
    return end;
}

}  // namespace exp_slipv

#include "textio/folder_replacement.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "textio/errors.hpp"
#include "textio/signals.hpp"
#include "textio/system_calls.hpp"
#include "textio/units.hpp"

namespace textio {

namespace {

// Kept in fixed arrays, so that the handlers read them without a lock or
// an allocation.  An empty temporary path: no folder held.
char temporary[PATH_MAX] = {};
char final_name[PATH_MAX] = {};
int report_unit = -1;

constexpr const char temporary_suffix[] = ".XXXXXX";

[[noreturn]] void fail(int error, const char* call) {
    abandon_folder_replacement();
    if (report_unit >= 0) name_unit(report_unit, final_name);
    fatal_system_error(error, call);
}

// Removes every entry of a folder of plain files, then the folder; only
// system calls, for the handlers.  Errors are ignored: nothing more can be
// done about them.
void remove_folder(const char* path) {
    // What stood in the folder's place may be a link to a folder of the
    // user's: the link goes, never what it points to.
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        ::unlink(path);
        return;
    }
    if (fd >= 0) {
        alignas(8) char buffer[4096];
        for (bool removed = true; removed;) {
            removed = false;
            const long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (got <= 0) break;
            for (long at = 0; at < got;) {
                struct Entry {
                    unsigned long long inode;
                    long long offset;
                    unsigned short length;
                    unsigned char type;
                    char name[1];
                };
                const Entry* e = reinterpret_cast<const Entry*>(buffer + at);
                // The name runs on past the struct's one character.
                const char* name = buffer + at + offsetof(Entry, name);
                const bool dot = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
                if (!dot && ::unlinkat(fd, name, 0) == 0) removed = true;
                at += e->length;
            }
            // Entries removed while reading: read again from the start.
            ::lseek(fd, 0, SEEK_SET);
        }
        ::close(fd);
    }
    ::rmdir(path);
}

// Every file of the folder's file system on the disk, and the folder's own
// entries: the error and the call that failed, or 0.
struct SyncFailure {
    int error = 0;
    const char* call = nullptr;
};

SyncFailure sync_folder(const char* path) {
    const int fd = sys::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {errno, "open"};
    SyncFailure failure;
    if (::syncfs(fd) != 0) failure = {errno, "syncfs"};
    if (failure.error == 0 && sys::fsync(fd) != 0) failure = {errno, "fsync"};
    sys::close(fd);
    return failure;
}

// The folder that holds `path`, for its own fsync after the renames.
std::string parent_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string open_folder_replacing(int unit, std::string_view name) {
    report_unit = unit;
    name_unit(unit, name);
    const std::string pattern = std::string(name) + temporary_suffix;
    if (pattern.size() >= sizeof temporary || name.size() >= sizeof final_name) fatal_system_error(ENAMETOOLONG, "mkdir");
    char made[PATH_MAX];
    std::memcpy(made, pattern.c_str(), pattern.size() + 1);
    if (::mkdtemp(made) == nullptr) fatal_system_error(errno, "mkdir");
    {
        SignalSafeSection section;
        std::memcpy(final_name, name.data(), name.size());
        final_name[name.size()] = '\0';
        std::memcpy(temporary, made, pattern.size() + 1);
    }
    return made;
}

void write_folder_file(std::string_view file, std::string_view text) {
    check_stop_request();
    const std::string path = std::string(temporary) + "/" + std::string(file);
    const int fd = sys::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) fail(errno, "open");
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            check_stop_request();
            continue;
        }
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            fail(error, "write");
        }
        done += static_cast<std::size_t>(n);
    }
    if (sys::close(fd) != 0) fail(errno, "close");
}

void commit_folder_replacement() {
    if (temporary[0] == '\0') return;
    if (const SyncFailure f = sync_folder(temporary); f.error != 0) fail(f.error, f.call);
    // Where the folder exists, the two change places in one step and the
    // temporary name then holds the old files.
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, final_name, RENAME_EXCHANGE) != 0) {
        if (errno != ENOENT && errno != EINVAL && errno != ENOSYS) fail(errno, "rename");
        if (errno != ENOENT) {
            // No exchange on this file system: the old folder out of the
            // way first, then the new one in.
            if (::rename(final_name, (std::string(temporary) + ".old").c_str()) != 0 && errno != ENOENT) fail(errno, "rename");
        }
        if (sys::rename(temporary, final_name) != 0) fail(errno, "rename");
        const std::string old = std::string(temporary) + ".old";
        {
            SignalSafeSection section;
            std::memcpy(temporary, old.c_str(), old.size() + 1);
        }
    }
    remove_folder(temporary);
    {
        SignalSafeSection section;
        temporary[0] = '\0';
    }
    sync_folder(parent_of(final_name).c_str());
}

void abandon_folder_replacement() {
    if (temporary[0] == '\0') return;
    remove_folder(temporary);
    temporary[0] = '\0';
}

}  // namespace textio

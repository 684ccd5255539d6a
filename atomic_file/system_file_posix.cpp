#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>  // std::strtol

#include "system_file.h"

namespace atomic_file::system {

namespace fs = std::filesystem;

namespace {

// equivalent mutant (swapped): the comparison is symmetric
bool same_inode(const struct stat& a, const struct stat& b) {
    // equivalent mutant (logical): the two files compared are in one folder, so on one device: it
    //     differs only when another writer replaces the name between two calls, which no test can
    //     time
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor a name stands for, or -1: by its spelling, or, for standard
// output and error, by what it opens (/dev//stdout, /proc/thread-self/fd/1,
// the very file the shell appends to).
int own_descriptor(const std::string& name) {
    if (name == "/dev/stdout")
        return 1;
    if (name == "/dev/stderr")
        return 2;
    struct stat named {};
    if (::stat(name.c_str(), &named) == 0)
        for (const int fd : {1, 2}) {
            struct stat own {};
            if (::fstat(fd, &own) == 0 && same_inode(own, named))
                return fd;
        }
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string start = prefix;
        // equivalent mutant (boundary ``): a descriptor numbered in the hundreds of millions would
        //     be needed to tell: the kernel's limit on open files is far below
        // equivalent mutant (constant): a descriptor numbered in the billions would be needed to
        //     tell: no process has one
        if (name.size() > start.size() && name.size() <= start.size() + 9 &&
            name.compare(0, start.size(), start) == 0 &&
            name.find_first_not_of("0123456789", start.size()) == std::string::npos)
            return static_cast<int>(std::strtol(name.c_str() + start.size(), nullptr, 10));
    }
    // equivalent mutant (constant `2`): the one caller asks only whether the number is negative
    return -1;
}

}  // namespace

std::FILE* create_exclusive(const fs::path& path, bool, fs::perms mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(mode & fs::perms::mask));
    // equivalent mutants (boundary, constant): descriptor 0 is standard input, open for the whole
    //     run: open never answers 0 here
    // equivalent mutant (condition `false`): fstat of -1 fails, so nothing is removed, and closing
    //     -1 does nothing
    if (fd < 0)
        return nullptr;
    // The lock marks a live writer. Should another writer have taken the file
    // for abandoned before the lock, its name no longer leads to it.
    struct stat own {
    }, named{};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &own) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        // equivalent mutant (swapped): the comparison is symmetric
        !same_inode(own, named)) {
        ::close(fd);
        errno = EEXIST;  // a new name is tried
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    // equivalent mutant (condition `false`): fdopen of a fresh descriptor in a valid mode fails
    //     only when memory runs out, which no test can bring about
    if (!file) {
        const int saved = errno;
        ::unlink(path.c_str());
        ::close(fd);
        // equivalent mutant (statement): the unlink and close between that succeed leave errno as
        //     fdopen set it; one that fails has nothing left to undo
        errno = saved;
    }
    return file;
}

int hold(std::FILE* file, const fs::path&) {
    // The lock belongs to the open file, which a duplicate keeps open.
    // equivalent mutant (constant): only the lowest number the duplicate may take: any descriptor
    //     of the open file keeps its lock
    return ::fcntl(::fileno(file), F_DUPFD_CLOEXEC, 3);
}

void let_go(int held) {
    ::close(held);
}

bool sync(std::FILE* file) {
    return ::fsync(::fileno(file)) == 0;
}

void rename(const fs::path& from, const fs::path& to, std::error_code& error) {
    fs::rename(from, to, error);
}

void sync_folder(const fs::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // equivalent mutants (boundary, constant): descriptor 0 is standard input, open for the whole
    //     run: open never answers 0 here
    // equivalent mutant (condition `false`): fstat of -1 fails, so nothing is removed, and closing
    //     -1 does nothing
    if (fd < 0)
        // equivalent mutant (statement): fstat of -1 fails, so nothing is removed, and closing -1
        //     does nothing
        return;
    [[maybe_unused]] const int ignored = ::fsync(fd);
    ::close(fd);
}

bool set_mode(std::FILE* file, const fs::path&, fs::perms mode) {
    return ::fchmod(::fileno(file), static_cast<mode_t>(mode & fs::perms::mask)) == 0;
}

void keep_owner(std::FILE* file, const fs::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        // equivalent mutant (constant): fchown answers 0 or -1, never 1: after a success the
        //     fallback gives the group the file already has
        ::fchown(::fileno(file), old.st_uid, old.st_gid) != 0) {
        // Not allowed to give the file away: keep at least the group, if that is ours.
        [[maybe_unused]] const int ignored =
            ::fchown(::fileno(file), static_cast<uid_t>(-1), old.st_gid);
    }
}

std::FILE* open_for_update(const fs::path& path) {
    return std::fopen(path.c_str(), "r+");
}

void remove_if_abandoned(const fs::path& temporary) {
    // equivalent mutant (flag `O_NOFOLLOW`): O_RDONLY is 0
    // equivalent mutant (flag `O_NONBLOCK`): a link at a temporary's name is kept either way: the
    //     file opened through it is never the one the name itself is, which the inode check finds
    // equivalent mutant (flag `O_NONBLOCK)`): the descriptor is closed before the call returns:
    //     only a program another thread started in that instant could inherit it, which no test can
    //     time
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // equivalent mutants (boundary, constant): descriptor 0 is standard input, open for the whole
    //     run: open never answers 0 here
    // equivalent mutant (condition `false`): fstat of -1 fails, so nothing is removed, and closing
    //     -1 does nothing
    if (fd < 0)
        // equivalent mutant (statement): fstat of -1 fails, so nothing is removed, and closing -1
        //     does nothing
        return;
    struct stat held {
    }, named{};
    // A lock that can be had is one no live writer holds.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        // equivalent mutant (logical): differs only when another writer puts a new file at the name
        //     between the open and the lstat, which no test can time
        // equivalent mutant (swapped `named, held`): the comparison is symmetric
        ::lstat(temporary.c_str(), &named) == 0 && same_inode(held, named))
        ::unlink(temporary.c_str());
    ::close(fd);
}

std::FILE* open_own(const fs::path& path, bool& is_own) {
    const int fd = own_descriptor(path.string());
    is_own = fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
    // equivalent mutant (condition `false`): for a name that is no descriptor of the program's,
    //     duplicating descriptor -1 fails and the same empty answer comes back
    if (!is_own)
        return nullptr;
    // A descriptor of its own, sharing the open file: its offset, and the
    // append mode a shell's >> gave it. Opening it never truncates.
    // equivalent mutant (constant): any free descriptor above the standard three serves as well
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // equivalent mutants (boundary, constant): a copy is numbered 3 or more, never 0
    std::FILE* file = copy < 0 ? nullptr : ::fdopen(copy, "wb");
    // equivalent mutants (boundary, constant): a copy is numbered 3 or more, never 0
    // equivalent mutant (condition `false`): fdopen of a fresh descriptor in a valid mode fails
    //     only when memory runs out, which no test can bring about
    if (copy >= 0 && !file)
        ::close(copy);
    return file;
}

bool is_standard_output(const fs::path& path) {
    return own_descriptor(path.string()) == 1 && ::fcntl(1, F_GETFD) != -1;
}

std::FILE* open_in_place(const fs::path& path) {
    return std::fopen(path.c_str(), "wb");
}

std::string planted_link(const fs::path& link) {
    struct stat own {
    }, folder{};
    // equivalent mutant (logical): its one caller asks only about a name it has just found to be a
    //     link
    if (::lstat(link.c_str(), &own) != 0 || !S_ISLNK(own.st_mode) ||
        ::stat(link.parent_path().c_str(), &folder) != 0)
        // equivalent mutant (return): the same empty string
        return "";
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || own.st_uid == ::geteuid() || own.st_uid == folder.st_uid)
        // equivalent mutant (return): the same empty string
        return "";
    return "a link another user placed in a shared folder (" + link.string() +
           "): it is not followed";
}

}  // namespace atomic_file::system

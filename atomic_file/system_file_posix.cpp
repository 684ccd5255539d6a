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

bool same_inode(const struct stat& a, const struct stat& b) {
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
        if (name.size() > start.size() && name.size() <= start.size() + 9 &&
            name.compare(0, start.size(), start) == 0 &&
            name.find_first_not_of("0123456789", start.size()) == std::string::npos)
            return static_cast<int>(std::strtol(name.c_str() + start.size(), nullptr, 10));
    }
    return -1;
}

}  // namespace

std::FILE* create_exclusive(const fs::path& path, bool, fs::perms mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          static_cast<mode_t>(mode & fs::perms::mask));
    if (fd < 0)
        return nullptr;
    // The lock marks a live writer. Should another writer have taken the file
    // for abandoned before the lock, its name no longer leads to it.
    struct stat own {
    }, named{};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &own) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        !same_inode(own, named)) {
        ::close(fd);
        errno = EEXIST;  // a new name is tried
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int saved = errno;
        ::unlink(path.c_str());
        ::close(fd);
        errno = saved;
    }
    return file;
}

int hold(std::FILE* file, const fs::path&) {
    // The lock belongs to the open file, which a duplicate keeps open.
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
    if (fd < 0)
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
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {
    }, named{};
    // A lock that can be had is one no live writer holds.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(temporary.c_str(), &named) == 0 && same_inode(held, named))
        ::unlink(temporary.c_str());
    ::close(fd);
}

std::FILE* open_own(const fs::path& path, bool& is_own) {
    const int fd = own_descriptor(path.string());
    is_own = fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
    if (!is_own)
        return nullptr;
    // A descriptor of its own, sharing the open file: its offset, and the
    // append mode a shell's >> gave it. Opening it never truncates.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    std::FILE* file = copy < 0 ? nullptr : ::fdopen(copy, "wb");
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
    if (::lstat(link.c_str(), &own) != 0 || !S_ISLNK(own.st_mode) ||
        ::stat(link.parent_path().c_str(), &folder) != 0)
        return "";
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || own.st_uid == ::geteuid() || own.st_uid == folder.st_uid)
        return "";
    return "a link another user placed in a shared folder (" + link.string() +
           "): it is not followed";
}

}  // namespace atomic_file::system

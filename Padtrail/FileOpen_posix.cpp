#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <unistd.h>

#include "FileOpen.h"

namespace {

bool SameInode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::FILE* CreateExclusive(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    // The lock marks a live writer. Should another writer have taken the file
    // for abandoned before the lock, its name no longer leads to it.
    struct stat own {
    }, named{};
    if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &own) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        !SameInode(own, named)) {
        ::close(fd);
        errno = EEXIST;  // a new name is tried
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "w");
    if (!file)
        ::close(fd);
    return file;
}

std::FILE* OpenForUpdate(const std::filesystem::path& path) {
    return std::fopen(path.c_str(), "r+");
}

void KeepOwner(std::FILE* file, const std::filesystem::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchown(::fileno(file), old.st_uid, old.st_gid) != 0) {
        // Not allowed to give the file away: keep at least the group, if that is ours.
        [[maybe_unused]] const int ignored =
            ::fchown(::fileno(file), static_cast<uid_t>(-1), old.st_gid);
    }
}

void RemoveIfAbandoned(const std::filesystem::path& temporary) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat held {
    }, named{};
    // A lock that can be had is one no live writer holds.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(temporary.c_str(), &named) == 0 && SameInode(held, named))
        ::unlink(temporary.c_str());
    ::close(fd);
}

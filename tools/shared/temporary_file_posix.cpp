#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <random>

#include "temporary_file.h"

namespace tools {

namespace fs = std::filesystem;

namespace {

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::FILE* create_temporary(const fs::path& target, fs::path& temporary) {
    static std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target;
        temporary += fmt::format(".{:016x}.tmp", random());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        // Held until the file is closed. Another writer's clean-up may have
        // taken the file for stale between the creation and the lock: then
        // the name no longer leads to it, and a new one is made.
        struct stat own {
        }, named{};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &own) != 0 ||
            ::lstat(temporary.c_str(), &named) != 0 || !same_inode(own, named)) {
            ::close(fd);
            continue;
        }
        std::FILE* file = ::fdopen(fd, "wb");
        if (!file) {
            const int saved = errno;
            ::unlink(temporary.c_str());
            ::close(fd);
            errno = saved;
        }
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

std::FILE* open_in_place(const fs::path& path) {
    return std::fopen(path.c_str(), "wb");
}

void remove_stale_temporaries(const fs::path& target) {
    const std::string target_name = target.filename().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
        const fs::path& path = entry.path();
        if (!is_temporary_name(path.filename().string(), target_name))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {
        }, named{};
        // A lock that can be had is one no live writer holds.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            same_inode(held, named))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

}  // namespace tools

#include <fcntl.h>
#include <unistd.h>

#include "FileOpen.h"

std::FILE* CreateExclusive(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    if (!file)
        ::close(fd);
    return file;
}

std::FILE* OpenForUpdate(const std::filesystem::path& path) {
    return std::fopen(path.c_str(), "r+");
}

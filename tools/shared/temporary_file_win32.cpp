#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <cerrno>
#include <random>

#include "temporary_file.h"

namespace tools {

namespace fs = std::filesystem;

std::FILE* create_temporary(const fs::path& target, fs::path& temporary) {
    static std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = target;
        temporary += fmt::format(".{:016x}.tmp", random());
        // Open without delete sharing: while it is open, no other process can
        // remove it, which is how a live writer's file is told from a stale one.
        const int fd =
            ::_wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        std::FILE* file = ::_wfdopen(fd, L"wb");
        if (!file)
            ::_close(fd);
        return file;
    }
    errno = EEXIST;
    return nullptr;
}

std::FILE* open_in_place(const fs::path& path) {
    return ::_wfopen(path.c_str(), L"wb");
}

void remove_stale_temporaries(const fs::path& target) {
    const std::string target_name = target.filename().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
        if (is_temporary_name(entry.path().filename().string(), target_name) &&
            entry.is_regular_file(error))
            ::_wremove(entry.path().c_str());  // fails for a file a live writer holds
    }
}

}  // namespace tools

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "FileOpen.h"

std::FILE* CreateExclusive(const std::filesystem::path& path) {
    // Wide names, so any path the file system allows works. The file is open
    // without delete sharing: while it is, no other writer can remove it.
    const int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT | _O_NOINHERIT,
                            _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::_wfdopen(fd, L"w");
    if (!file)
        ::_close(fd);
    return file;
}

std::FILE* OpenForUpdate(const std::filesystem::path& path) {
    return ::_wfopen(path.c_str(), L"r+");
}

void KeepOwner(std::FILE*, const std::filesystem::path&) {
    // A new file in the folder gets the folder's access rules, as the old one did.
}

void RemoveIfAbandoned(const std::filesystem::path& temporary) {
    ::_wremove(temporary.c_str());  // fails for a file a live writer holds
}

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>

#include "system_file.h"

namespace atomic_file::system {

namespace fs = std::filesystem;

std::FILE* create_exclusive(const fs::path& path, bool text, fs::perms) {
    // Wide names, so any path the file system allows works. The file is open
    // without delete sharing: while it is, no other writer can remove it.
    const int fd = ::_wopen(
        path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_NOINHERIT | (text ? _O_TEXT : _O_BINARY),
        _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::_wfdopen(fd, text ? L"w" : L"wb");
    if (!file)
        ::_close(fd);
    return file;
}

int hold(std::FILE*, const fs::path& temporary) {
    // Opened, as the writer's own is, without delete sharing; readers (a
    // loader) may share it, the writer's handle can then close.
    return ::_wsopen(temporary.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO);
}

void let_go(int held) {
    ::_close(held);
}

bool sync(std::FILE* file) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !::FlushFileBuffers(handle)) {
        errno = EIO;
        return false;
    }
    return true;
}

void rename(const fs::path& from, const fs::path& to, std::error_code& error) {
    error.clear();
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

void sync_folder(const fs::path&) {
    // The rename was written through.
}

bool set_mode(std::FILE*, const fs::path& path, fs::perms mode) {
    // Windows keeps only the read-only attribute.
    std::error_code error;
    fs::permissions(path, mode, fs::perm_options::replace, error);
    return !error;
}

void keep_owner(std::FILE*, const fs::path&) {
    // A new file in the folder gets the folder's access rules, as the old one did.
}

std::FILE* open_for_update(const fs::path& path) {
    return ::_wfopen(path.c_str(), L"r+");
}

void remove_if_abandoned(const fs::path& temporary) {
    ::_wremove(temporary.c_str());  // fails for a file a live writer holds
}

std::FILE* open_own(const fs::path& path, bool& is_own) {
    // The null device, by its name in any case, bare or as \\.\NUL.
    std::wstring name = path.wstring();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    is_own = name == L"NUL" || name == L"\\\\.\\NUL";
    return is_own ? ::_wfopen(L"NUL", L"wb") : nullptr;
}

bool is_standard_output(const fs::path&) {
    return false;  // no name stands for it but the null device's, which is its own
}

std::FILE* open_in_place(const fs::path& path) {
    return ::_wfopen(path.c_str(), L"wb");
}

std::string planted_link(const fs::path&) {
    return "";  // no shared sticky folders to plant links in
}

}  // namespace atomic_file::system

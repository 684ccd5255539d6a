/*
 * Asks the system for the user's home, the usable temporary folders and the running program's
 * folder, and turns argv into strings.
 */
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>  // std::getenv

#include "program.h"

namespace tools {

std::filesystem::path home_folder() {
    // The user database decides, not $HOME; a missing entry or a relative folder gives an empty
    // path.
    const passwd* user = ::getpwuid(::getuid());
    if (!user || !user->pw_dir || !std::filesystem::path(user->pw_dir).is_absolute())
        return {};
    return user->pw_dir;
}

std::vector<std::filesystem::path> temporary_folders() {
    std::vector<std::filesystem::path> folders;
    const char* user = std::getenv("TMPDIR");
    // TMPDIR is tried before /tmp, and becomes null when unset or empty. A noexec mount is passed
    // over, since a module copied there could not be loaded.
    for (const char* folder : {user && *user ? user : nullptr, "/tmp"}) {
        struct statvfs mounted {};
        std::error_code error;
        if (folder && std::filesystem::is_directory(folder, error) &&
            ::statvfs(folder, &mounted) == 0 && !(mounted.f_flag & ST_NOEXEC))
            folders.emplace_back(folder);
    }
    return folders;
}

std::filesystem::path program_folder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::filesystem::path(".") : self.parent_path();
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace tools

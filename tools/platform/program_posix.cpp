#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>  // std::getenv

#include "program.h"

namespace platform {

std::string writable_by_others(const std::filesystem::path& file) {
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    struct stat own {
    }, held{};
    if (::stat(file.c_str(), &own) != 0 || ::stat(folder.c_str(), &held) != 0)
        return "";  // nothing there to load
    const auto ours = [](const struct stat& info) {
        return info.st_uid == ::geteuid() || info.st_uid == 0;
    };
    // A group's write counts unless the group is this user's own (a umask of
    // 002 with a group of one's own, as many systems give each user).
    const auto shared = [](const struct stat& info) {
        return (info.st_mode & S_IWOTH) || ((info.st_mode & S_IWGRP) && info.st_gid != ::getegid());
    };
    if (!ours(own))
        return "it belongs to another user";
    if (shared(own))
        return "another user can write it";
    // A sticky folder (/tmp) lets others add files, never replace ours.
    if (!ours(held) || (shared(held) && !(held.st_mode & S_ISVTX)))
        return "another user can write its folder";
    return "";
}

std::filesystem::path home_folder() {
    const passwd* user = ::getpwuid(::getuid());
    if (!user || !user->pw_dir || !std::filesystem::path(user->pw_dir).is_absolute())
        return {};
    return user->pw_dir;
}

std::vector<std::filesystem::path> temporary_folders() {
    std::vector<std::filesystem::path> folders;
    const char* user = std::getenv("TMPDIR");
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

void print_to_the_starting_console() {}  // a program's output is where it was started

}  // namespace platform

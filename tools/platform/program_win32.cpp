/*
 * Answers a program's questions about its surroundings through the Win32 API: its folders, its
 * arguments and where its output goes. The functions share no state and can be called in any
 * order. Paths stay in wide characters, while arguments are converted to UTF-8. A failed system
 * call yields an empty or reduced result, or ".", not an exception.
 */
#include <windows.h>

#include <cstdio>
#include <string>

#include <shellapi.h>  // CommandLineToArgvW
#include <shlobj.h>    // SHGetKnownFolderPath

#include "program.h"

namespace platform {

void print_to_the_starting_console() {
    const auto going_somewhere = [](DWORD which) {
        const HANDLE handle = GetStdHandle(which);
        return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
    };
    // Both are asked before AttachConsole, so the answers describe the streams as the program was
    // started. With only stdout sent to a file, stdout keeps the file and stderr alone is reopened
    // on the console.
    const bool out = going_somewhere(STD_OUTPUT_HANDLE), err = going_somewhere(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // The C library's streams, which std::cout and std::cerr write through.
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
}

std::string writable_by_others(const std::filesystem::path&) {
    return "";  // a folder's access rules are the installer's to set
}

std::filesystem::path home_folder() {
    PWSTR folder = nullptr;
    std::filesystem::path home;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder)))
        home = folder;
    // Freed on failure too, as the shell's contract asks; a null pointer does nothing here.
    CoTaskMemFree(folder);
    return home;
}

std::filesystem::path program_folder() {
    // Under Wine, /proc/self/exe names Wine itself, not a Windows path.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0)
            return ".";
        // A truncated name returns the full buffer size, so only a smaller length is a whole path;
        // otherwise the buffer doubles, 260 to 520 and on.
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

std::vector<std::filesystem::path> temporary_folders() {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    const std::filesystem::path user = std::filesystem::temp_directory_path(error);
    if (!error)
        folders.push_back(user);
    std::wstring windows(MAX_PATH, L'\0');
    const UINT length = GetSystemWindowsDirectoryW(windows.data(), UINT(windows.size()));
    // A buffer too small returns the size needed, which this check turns away.
    if (length > 0 && length < windows.size()) {
        windows.resize(length);
        const std::filesystem::path system = std::filesystem::path(windows) / L"Temp";
        if (std::filesystem::is_directory(system, error))
            folders.push_back(system);
    }
    return folders;
}

std::vector<std::string> program_arguments(int, char**) {
    // The narrow argv holds the system's code page: names outside it are lost.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i) {
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        // The count includes the terminator: "é" gives 3 bytes and a text of 2. An empty argument
        // gives 1 and stays in the list as an empty string.
        std::string text(bytes > 0 ? bytes - 1 : 0, '\0');
        if (bytes > 1)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        arguments.push_back(std::move(text));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace platform

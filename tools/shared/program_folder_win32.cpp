#include <windows.h>

#include <string>

#include "program_folder.h"

namespace tools {

std::filesystem::path program_folder() {
    // Under Wine, /proc/self/exe names Wine itself, not a Windows path.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0)
            return ".";
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

}  // namespace tools

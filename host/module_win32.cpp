#include <windows.h>

#include "module.h"
#include "module_file.h"

namespace host {

namespace {

// The system's reason, with the file in place of the "%1" its texts leave
// for it ("Bad EXE format for %1.").
std::string last_error_text(const std::filesystem::path& file) {
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"";
    LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.pop_back();
    if (text.empty())
        return "error " + std::to_string(code);
    for (std::size_t at; (at = text.find(L"%1")) != std::wstring::npos;)
        text.replace(at, 2, file.filename().wstring());
    return std::filesystem::path(text).string();
}

}  // namespace

std::unique_ptr<Module> Module::open(const std::filesystem::path& path, std::string& error) {
    // Always a full path: a bare name would go to the loader's search order.
    // The module's own folder is searched for what it depends on.
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::absolute(path, ignored);
    std::string reason;
    if (!module_file_whole(file, reason)) {
        error = file.string() + ": " + reason;
        return nullptr;
    }
    HMODULE handle = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!handle) {
        error = file.string() + ": " + last_error_text(file);
        return nullptr;
    }
    return std::unique_ptr<Module>(new Module(handle));
}

Module::~Module() {
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* Module::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace host

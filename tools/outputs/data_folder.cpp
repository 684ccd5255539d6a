#include "data_folder.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>  // std::getenv
#include <cstring>  // std::strerror

#include "printable.h"
#include "program.h"
#include "temporary_file.h"

namespace outputs {

namespace fs = std::filesystem;

fs::path user_data_folder() {
    // A relative value would give each current folder settings of its own:
    // the XDG rules say to ignore it, and the same holds for the others.
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value && fs::path(value).is_absolute() ? value : nullptr;
    };
    if (const char* xdg = set("XDG_DATA_HOME"))
        return fs::path(xdg) / "padtrail";
    if (const char* home = set("HOME"))
        return fs::path(home) / ".local" / "share" / "padtrail";
    if (const char* local = set("LOCALAPPDATA"))
        return fs::path(local) / "padtrail";
    // Never the current folder in silence: the user database's home, or none.
    const fs::path home = platform::home_folder();
    if (home.empty())
        return {};
#ifdef _WIN32
    return home / "padtrail";  // the local application data folder itself
#else
    return home / ".local" / "share" / "padtrail";
#endif
}

bool usable_data_folder(const fs::path& data, std::string& reason) {
    const fs::path cfg = data / "cfg";
    std::error_code error;
    fs::create_directories(cfg, error);
    if (error || !fs::is_directory(cfg)) {
        reason = fmt::format("cannot create {}: {}", messages::printable(cfg.string()),
                             error ? error.message() : "something else stands there");
        return false;
    }
    fs::path probe;
    std::FILE* file = atomic_file::create_temporary(cfg / ".padtrail-probe", probe);
    if (!file) {
        reason = fmt::format("cannot write in {}: {}", messages::printable(cfg.string()),
                             std::strerror(errno));
        return false;
    }
    std::fclose(file);
    fs::remove(probe, error);
    return true;
}

}  // namespace outputs

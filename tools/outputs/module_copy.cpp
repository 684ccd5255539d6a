#include "module_copy.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>  // std::strerror
#include <fstream>
#include <sstream>
#include <utility>  // std::exchange

#include "printable.h"
#include "program.h"
#include "temporary_file.h"

namespace outputs {

namespace fs = std::filesystem;

bool ModuleCopy::make(const fs::path& module, std::string& error) {
    std::ifstream in(module, std::ios::binary);
    std::stringstream bytes;
    if (!(in && bytes << in.rdbuf())) {
        error = module.string() + ": cannot be read";
        return false;
    }
    // The first temporary folder the copy can be written to.
    std::string tried;
    fs::path copy;
    std::FILE* file = nullptr;
    for (const fs::path& folder : platform::temporary_folders()) {
        const fs::path target = folder / ("padtrail-live-" + module.filename().string());
        atomic_file::remove_stale_temporaries(target);
        // Private: a module others could write in a shared folder would be
        // code they run in this program.
        file = atomic_file::create_temporary(target, copy,
                                             fs::perms::owner_read | fs::perms::owner_write);
        if (file)
            break;
        const int reason = errno;
        tried += fmt::format("{}{}: {}", tried.empty() ? "" : "; ",
                             messages::printable(folder.string()), std::strerror(reason));
    }
    if (!file) {
        error = tried.empty() ? "cannot copy it: no temporary folder stands that may run code "
                                "(TMPDIR, then the system's; one mounted noexec may not)"
                              : "cannot copy it to a temporary folder: " + tried;
        return false;
    }
    const std::string text = bytes.str();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const int reason = errno;
    held_ = atomic_file::close_holding(file, copy);
    if (held_ < 0 || !written) {
        error =
            "cannot copy it to " + copy.string() + ": " + std::strerror(written ? errno : reason);
        let_go();
        std::error_code ignored;
        fs::remove(copy, ignored);
        return false;
    }
    path_ = copy;
    return true;
}

void ModuleCopy::let_go() {
    // Once: a descriptor closed twice could be another file's by then.
    atomic_file::release_temporary(std::exchange(held_, -1));
}

}  // namespace outputs

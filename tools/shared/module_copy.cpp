/*
 * Copies a module into the temporary folder and returns the copy's path, or an empty path with
 * `error` set. A successful copy stays on disk for the caller to remove.
 */
#include "module_copy.h"

#include <cerrno>
#include <cstring>  // std::strerror
#include <fstream>
#include <sstream>

#include "printable.h"
#include "temporary_file.h"

namespace tools {

namespace fs = std::filesystem;

fs::path copy_module(const fs::path& module, std::string& error) {
    std::ifstream in(module, std::ios::binary);
    std::stringstream bytes;
    // Inserting no characters also sets the stream's fail bit, so an empty module is refused here.
    if (!(in && bytes << in.rdbuf())) {
        error = module.string() + ": cannot be read";
        return {};
    }
    std::error_code ignored;
    const fs::path target =
        fs::temp_directory_path(ignored) / ("padtrail-live-" + module.filename().string());
    remove_stale_temporaries(target);
    fs::path copy;
    std::FILE* file = create_temporary(target, copy);
    if (!file) {
        error = "cannot copy it to " + target.parent_path().string() + ": " + std::strerror(errno);
        return {};
    }
    const std::string text = bytes.str();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing writes out buffered bytes and can fail itself; testing it first closes the file even
    // after a short write.
    if (std::fclose(file) != 0 || !written) {
        error = "cannot copy it to " + copy.string() + ": " + std::strerror(errno);
        fs::remove(copy, ignored);
        return {};
    }
    return copy;
}

}  // namespace tools

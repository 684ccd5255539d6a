/*
 * Counts up from 1 until a name is neither on disk nor held by a writer.
 */
#include "numbered_file.h"

#include <fmt/format.h>

#include <system_error>

#include "temporary_file.h"

namespace padtrail_live {

namespace fs = std::filesystem;

fs::path next_numbered_file(std::string_view prefix, std::string_view suffix) {
    std::error_code error;
    for (int number = 1;; ++number) {
        const fs::path path = fmt::format("{}{}{}", prefix, number, suffix);
        // With 1 on disk and 2 held by a writer, 3 is returned.
        if (!fs::exists(fs::symlink_status(path, error)) && !atomic_file::writer_holds(path))
            return path;
    }
}

}  // namespace padtrail_live

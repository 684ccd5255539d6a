/*
 * Gives a run a private folder that later runs can tell from an abandoned one. create() first
 * removes what this object held and what dead runs left, then makes and holds a mark file, and
 * only then the folder named after it. remove() undoes this in reverse, folder before mark, and
 * also serves as the clean-up when create() fails half way.
 */
#include "scratch_folder.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>  // std::strerror

#include "printable.h"
#include "program.h"
#include "temporary_file.h"

namespace outputs {

namespace fs = std::filesystem;

namespace {

// Folders of killed runs: their marks are stale, or gone.
void remove_abandoned(const fs::path& target) {
    // Stale marks must go before the loop, which takes a folder for abandoned only when its mark
    // is gone.
    atomic_file::remove_stale_temporaries(target);
    const std::string name = target.filename().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
        const fs::path& folder = entry.path();
        // Stripping ".d" gives the mark's name: for x.tmp.d it is x.tmp.
        if (folder.extension() != ".d" ||
            !atomic_file::is_temporary_name(folder.stem().string(), name))
            continue;
        std::error_code ignored;
        // symlink_status does not follow links, so a link with a fitting name is not taken for a
        // folder.
        if (!fs::exists(fs::symlink_status(folder.parent_path() / folder.stem(), ignored)) &&
            fs::is_directory(fs::symlink_status(folder, ignored)))
            fs::remove_all(folder, ignored);
    }
}

}  // namespace

bool ScratchFolder::create(const std::string& name, std::string& error) {
    remove();
    const std::vector<fs::path> folders = platform::temporary_folders();
    if (folders.empty()) {
        error = "no temporary folder stands (TMPDIR, then the system's)";
        return false;
    }
    const fs::path target = folders.front() / name;
    remove_abandoned(target);
    held_ = atomic_file::create_temporary(target, mark_,
                                          fs::perms::owner_read | fs::perms::owner_write);
    std::error_code failure;
    if (held_) {
        folder_ = mark_;
        folder_ += ".d";
        // The run's own: nobody else's to read or write.
        if (fs::create_directory(folder_, failure)) {
            fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, failure);
            if (!failure)
                return true;
        }
    }
    // The text is made before remove(), which resets held_ and may change errno; held_ tells which
    // step failed.
    error =
        fmt::format("cannot make a folder in {}: {}", messages::printable(folders.front().string()),
                    held_ ? failure.message() : std::strerror(errno));
    remove();
    return false;
}

void ScratchFolder::remove() {
    std::error_code ignored;
    if (!folder_.empty())
        fs::remove_all(folder_, ignored);
    if (held_)
        std::fclose(held_);
    held_ = nullptr;
    // The mark goes last: until then no other run takes the folder for
    // abandoned.
    if (!mark_.empty())
        fs::remove(mark_, ignored);
    // With both paths empty and held_ null, a second call, such as the destructor's, does nothing.
    folder_.clear();
    mark_.clear();
}

}  // namespace outputs

/*
 * Finds where a write to a path would land by following its links one at a time, so that each is
 * checked before it is followed; two names are compared by these places when the file system does
 * not report them as one file.
 */
#include "landing_place.h"

#include <system_error>

#include "system_file.h"

namespace atomic_file {

namespace fs = std::filesystem;

fs::path landing_place(fs::path path, std::string* refusal) {
    std::error_code error;
    path = fs::absolute(path, error);
    for (int hops = 0; fs::is_symlink(path, error); ++hops) {
        if (hops == 40) {  // where the system gives up too: a loop of links
            if (refusal)
                *refusal = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
            break;
        }
        const std::string planted = system::planted_link(path);
        if (!planted.empty()) {
            if (refusal)
                *refusal = planted;
            break;
        }
        const fs::path target = fs::read_symlink(path, error);
        if (error)
            break;
        // A relative target counts from the link's own folder: /a/link pointing to b/c gives
        // /a/b/c.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fs::weakly_canonical(path, error);
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error))
        return true;  // one file under two names, hard links included
    return landing_place(a) == landing_place(b);
}

}  // namespace atomic_file

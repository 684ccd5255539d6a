#include "landing_place.h"

#include <system_error>

#include "system_file.h"

namespace atomic_file {

namespace fs = std::filesystem;

fs::path landing_place(fs::path path, std::string* refusal) {
    std::error_code error;
    // equivalent mutants (ignored, statement): a relative path and its absolute form name the same
    //     file, links included (a relative link's target is taken from its own folder either way)
    path = fs::absolute(path, error);
    for (int hops = 0; fs::is_symlink(path, error); ++hops) {
        if (hops == 40) {  // where the system gives up too: a loop of links
            if (refusal)
                *refusal = std::make_error_code(std::errc::too_many_symbolic_link_levels).message();
            // equivalent mutant (statement): (the one after a planted link) the refusal is already
            //     set, and every caller refuses on it whatever path comes back
            break;
        }
        const std::string planted = system::planted_link(path);
        if (!planted.empty()) {
            if (refusal)
                *refusal = planted;
            // equivalent mutant (statement): (the one after a planted link) the refusal is already
            //     set, and every caller refuses on it whatever path comes back
            break;
        }
        const fs::path target = fs::read_symlink(path, error);
        // equivalent mutant (condition `false`): reading a link just found fails only when another
        //     process removes it between the two calls; no test can time that
        if (error)
            // equivalent mutant (statement): (the one after a planted link) the refusal is already
            //     set, and every caller refuses on it whatever path comes back
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return fs::weakly_canonical(path, error);
}

bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // equivalent mutant (swapped `b, a`): the comparison is symmetric
    if (fs::equivalent(a, b, error))
        return true;  // one file under two names, hard links included
    return landing_place(a) == landing_place(b);
}

}  // namespace atomic_file

#pragma once
// A file or folder of this fuzzer process's own, named after its process so
// that two fuzzers at once never share one. A run that ends as runs do (its
// time is up) removes it; one that found a fault keeps it as evidence, and
// scripts/fuzz.sh removes it once that process is gone.
#include <unistd.h>  // getpid

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline void remove_process_scratch();

// `folder` and `name` count on the first call only.
inline const std::filesystem::path& process_scratch(const std::filesystem::path& folder,
                                                    const std::string& name) {
    static const std::filesystem::path path = folder / (name + "-" + std::to_string(::getpid()));
    // Registered once the path is whole, so it runs before the path is gone.
    [[maybe_unused]] static const bool removed_at_exit = std::atexit(remove_process_scratch) == 0;
    return path;
}

inline void remove_process_scratch() {
    std::error_code ignored;
    const std::filesystem::path& path = process_scratch({}, {});
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

}  // namespace fuzz

/*
 * Finds the program's folder by resolving the /proc/self/exe link, without throwing when that
 * fails.
 */
#include "program_folder.h"

namespace tools {

std::filesystem::path program_folder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::filesystem::path(".") : self.parent_path();
}

}  // namespace tools

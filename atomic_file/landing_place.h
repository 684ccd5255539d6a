#pragma once
// Where writing a name lands: links followed, as the system would follow them.
#include <filesystem>
#include <string>

namespace atomic_file {

// `path` made absolute, with links followed (also one whose target does not
// exist yet) and `..` resolved. A link the system would refuse to follow
// (system_file.h: planted_link) is not followed: `refusal` says why.
std::filesystem::path landing_place(std::filesystem::path path, std::string* refusal = nullptr);

// Whether two names reach one file: the same landing place, or one file under
// two names (hard links included).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace atomic_file

#pragma once
// Files a key writes in the current folder (F9's recordings, F12's
// screenshots) take the next free number.
#include <filesystem>
#include <string_view>

namespace padtrail_live {

// `prefix`N`suffix` with the smallest N from 1 that names nothing there, not
// even a dangling link, nor a file another window is writing (its temporary
// file stands until it is done).
std::filesystem::path next_numbered_file(std::string_view prefix, std::string_view suffix);

}  // namespace padtrail_live

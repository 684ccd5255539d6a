#pragma once
// The host's data folder, where the plugin keeps cfg/Padtrail.cfg: where each
// program puts it by default, and the check that it can be used before a
// session starts.
#include <filesystem>
#include <string>

namespace outputs {

// Where a desktop program keeps its data: $XDG_DATA_HOME/padtrail, else
// ~/.local/share/padtrail (%LOCALAPPDATA%\padtrail where there is no HOME),
// a relative value ignored; else the same below the home folder the user
// database names. Empty when there is none.
std::filesystem::path user_data_folder();

// The folder must hold a "cfg" folder this program can write in, or the
// plugin's settings would be lost without a word. Creates what is missing;
// false with `reason` set (printable) when it cannot be used.
bool usable_data_folder(const std::filesystem::path& data, std::string& reason);

}  // namespace outputs

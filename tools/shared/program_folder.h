#pragma once
#include <filesystem>

namespace tools {

// The folder that holds the running program, where it looks for the plugin
// module by default; "." when the system does not say.
// program_folder_posix.cpp and program_folder_win32.cpp are its twins.
std::filesystem::path program_folder();

}  // namespace tools

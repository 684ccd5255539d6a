#pragma once
// A private copy of the plugin module to load, so the module's own file can
// be replaced (a rebuild) while a program runs; Windows would not let a
// rebuild replace a loaded DLL. Copies are temporary files of the first
// usable temporary folder (program.h): one a killed program left is removed by
// the next copy.
#include <filesystem>
#include <string>

namespace tools {

// The copy's path; empty with `error` set when it cannot be made.
std::filesystem::path copy_module(const std::filesystem::path& module, std::string& error);

}  // namespace tools

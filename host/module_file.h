#pragma once
// What a module file's own headers say about its length, read before the
// system loader maps it: a module cut short (still being written by a
// rebuild, or copied in part) is mapped past the file's end, and the first
// touch of the missing part kills the process (SIGBUS). ELF and PE files are
// checked; anything else is left to the loader, which names its own reason.
#include <filesystem>
#include <string>

namespace host {

// False with `reason` set when the headers name bytes the file does not have.
bool module_file_whole(const std::filesystem::path& path, std::string& reason);

}  // namespace host

#pragma once
// Temporary files beside an output, which no two writers share and which a
// writer holds while it lives. temporary_file_posix.cpp (an advisory lock)
// and temporary_file_win32.cpp (a file open without delete sharing cannot be
// removed) are its twins.
#include <cstdio>
#include <filesystem>

namespace tools {

// Creates a new temporary file beside `target` (TARGET.<16 hex digits>.tmp),
// never through a name that already stands there, and opens it for writing
// in binary; the writer holds it until it closes the file. Null with errno set
// when none can be created. `temporary` is set to its name.
std::FILE* create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary);

// Opens an existing file (a device, a FIFO) for writing in place; null with
// errno set when it cannot be.
std::FILE* open_in_place(const std::filesystem::path& path);

// Removes the temporary files of `target` that no live writer holds: those a
// killed process left.
void remove_stale_temporaries(const std::filesystem::path& target);

// Whether a live writer holds a temporary file of `target` (those a killed
// process left are removed first): the name is being written.
bool writer_holds(const std::filesystem::path& target);

// Whether `name` is a temporary file's name for a target named `target_name`.
bool is_temporary_name(const std::string& name, const std::string& target_name);

}  // namespace tools

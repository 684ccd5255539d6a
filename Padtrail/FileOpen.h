#pragma once
#include <cstdio>
#include <filesystem>

// Creates `path` as a new file and opens it for writing as a text stream (line
// feeds become CR LF on Windows). Null, with errno set, when anything already
// stands at `path`: a file, a folder or a link, which is never followed.
std::FILE* CreateExclusive(const std::filesystem::path& path);

// Opens an existing file for reading and writing, to learn whether this
// process may write it; nothing is written. Null, with errno set, when not.
std::FILE* OpenForUpdate(const std::filesystem::path& path);

// FileOpen_posix.cpp and FileOpen_win32.cpp are the twins behind these.

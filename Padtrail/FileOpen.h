#pragma once
#include <cstdio>
#include <filesystem>

// Creates `path` as a new file and opens it for writing as a text stream (line
// feeds become CR LF on Windows). Null, with errno set, when anything already
// stands at `path`: a file, a folder or a link, which is never followed. The
// writer holds the file until it closes it, so no other writer takes it for
// one a killed writer left.
std::FILE* CreateExclusive(const std::filesystem::path& path);

// Opens an existing file for reading and writing, to learn whether this
// process may write it; nothing is written. Null, with errno set, when not.
std::FILE* OpenForUpdate(const std::filesystem::path& path);

// Gives the new file the owner and group of the file at `target`, so a host
// running as another user (root) does not take the player's file from them.
// Does nothing where the system has no owners, or when it is not allowed.
void KeepOwner(std::FILE* file, const std::filesystem::path& target);

// Removes `temporary`, a writer's temporary file, when no live writer holds
// it: one a killed writer left.
void RemoveIfAbandoned(const std::filesystem::path& temporary);

// FileOpen_posix.cpp and FileOpen_win32.cpp are the twins behind these.

#pragma once
// What the atomic-file protocol asks of the system. system_file_posix.cpp and
// system_file_win32.cpp are the twins behind these.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace atomic_file::system {

// Creates `path` as a new file with `mode` (under the umask; where the system
// has no modes, ignored) and opens it for writing, as text (line feeds become
// CR LF on Windows) or bytes. Null, with errno set, when anything already
// stands at `path`: a file, a folder or a link, which is never followed. The
// writer holds the file until it closes it, so no other writer takes it for
// one a killed writer left (EEXIST when one did so before the hold).
std::FILE* create_exclusive(const std::filesystem::path& path, bool text,
                            std::filesystem::perms mode);

// Goes on holding `temporary`, which `file` (from create_exclusive) has open,
// after `file` closes: no other writer takes it for abandoned while the
// returned handle is open, yet others may open it to read. -1, with errno set,
// when it cannot be held.
int hold(std::FILE* file, const std::filesystem::path& temporary);

// Closes a handle `hold` returned.
void let_go(int held);

// Has the system write the file's content through to its disk (fsync;
// FlushFileBuffers on Windows). False, with errno set, when it cannot.
bool sync(std::FILE* file);

// Whether a file `hold` holds can be renamed: on POSIX (the lock is the open
// file's); not on Windows, which renames no file a handle without delete
// sharing has open.
#ifdef _WIN32
inline constexpr bool kRenamesHeldFiles = false;
#else
inline constexpr bool kRenamesHeldFiles = true;
#endif

// Renames `from` over `to`; on Windows written through, so the new name is on
// the disk when it returns.
void rename(const std::filesystem::path& from, const std::filesystem::path& to,
            std::error_code& error);

// Has the system write the names in `folder` (empty: the current one)
// through to its disk, after a rename there; where a folder cannot be synced
// (Windows, whose rename is written through), nothing. A failure changes
// nothing already renamed, so none is reported.
void sync_folder(const std::filesystem::path& folder);

// Gives the open file `mode` at once.
bool set_mode(std::FILE* file, const std::filesystem::path& path, std::filesystem::perms mode);

// Gives the new file the owner and group of the file at `target`, so a writer
// running as another user (root) does not take a player's file from them.
// Does nothing where the system has no owners, or when it is not allowed.
void keep_owner(std::FILE* file, const std::filesystem::path& target);

// Opens an existing file for reading and writing, to learn whether this
// process may write it; nothing is written. Null, with errno set, when not.
std::FILE* open_for_update(const std::filesystem::path& path);

// Removes `temporary`, a writer's temporary file, when no live writer holds
// it: one a killed writer left.
void remove_if_abandoned(const std::filesystem::path& temporary);

// An output written in place through what the program already has open: its
// own descriptors named as /dev/stdout, /dev/stderr, /dev/fd/N or
// /proc/self/fd/N (written through that descriptor, appending where the shell
// appends), and on Windows the null device (NUL). Null when `path` is none of
// those; with errno set when it is one that cannot be opened.
std::FILE* open_own(const std::filesystem::path& path, bool& is_own);

// Whether `path` is one of open_own's names for the standard output, where a
// program's messages would mix with what it writes there.
bool is_standard_output(const std::filesystem::path& path);

// Opens an existing file (a device, a FIFO) for writing in place; null with
// errno set when it cannot be.
std::FILE* open_in_place(const std::filesystem::path& path);

// Why a link at `link` must not be followed by this process, as the kernel
// refuses with protected_symlinks: it stands in a sticky world-writable folder
// (like /tmp) and belongs to neither this user nor the folder's owner. Empty
// when it may be followed.
std::string planted_link(const std::filesystem::path& link);

}  // namespace atomic_file::system

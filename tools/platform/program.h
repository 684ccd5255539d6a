#pragma once
// What the system tells a program about itself: its folder and its command
// line. program_posix.cpp and program_win32.cpp are the twins behind these.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The folder that holds the running program, where it looks for the plugin
// module by default; "." when the system does not say.
std::filesystem::path program_folder();

// Where a program may put a file it runs (a module's private copy): the
// user's temporary folder (TMPDIR; on Windows TMP or TEMP), then the system's
// own (/tmp; on Windows the one in the Windows folder). A folder the system
// would not run code from (mounted noexec) is left out.
std::vector<std::filesystem::path> temporary_folders();

// The user's home folder as the system's user database has it (getpwuid; on
// Windows the user's profile folder), for when the environment does not say;
// empty when there is none.
std::filesystem::path home_folder();

// Why code at `file` could be another user's: the file or its folder can be
// written by another user (a group or everyone may write it, or it is
// neither this user's nor root's), so they could have planted it. Empty
// when only this user or root can have put it there; on Windows, whose
// folders keep their access rules, always empty.
std::string writable_by_others(const std::filesystem::path& file);

// For a window program (on Windows, padtrail-live.exe has no console of its
// own, so none opens beside its window when it is started from Explorer):
// started from a console, what it prints goes there, unless its output is
// already going elsewhere (a pipe, a file). Nothing to do on POSIX systems.
void print_to_the_starting_console();

// The arguments after the program's name, as UTF-8 text: on Windows from the
// wide command line, so any name the file system allows reaches the program.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace platform

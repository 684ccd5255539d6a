#pragma once
// Temporary files beside a target (TARGET.<16 hex digits>.tmp), which no two
// writers share and which a writer holds while it lives: one a killed writer
// left is told from a live one's, and removed.
#include <cstdio>
#include <filesystem>
#include <string>

namespace atomic_file {

// Creates a new temporary file beside `target`, never through a name that
// already stands there, with `mode` (under the umask), and opens it for
// writing as bytes or text; the writer holds it until it closes the file.
// Null with errno set when none can be created. `temporary` is set to its name.
std::FILE* create_temporary(const std::filesystem::path& target, std::filesystem::path& temporary,
                            std::filesystem::perms mode = std::filesystem::perms(0666),
                            bool text = false);

// Closes `file`, a temporary file create_temporary opened, yet goes on holding
// it until `release_temporary`: meanwhile it may be read (a module loaded from
// it) but no other writer takes it for one a killed writer left. -1, with
// errno set, when the file cannot be held or its close fails (its bytes may
// then be incomplete); the file is closed either way.
int close_holding(std::FILE* file, const std::filesystem::path& temporary);

// Lets go of a temporary file close_holding held; -1 is let go as well.
void release_temporary(int held);

// Removes the temporary files of `target` that no live writer holds: those a
// killed process left.
void remove_stale_temporaries(const std::filesystem::path& target);

// Whether a live writer holds a temporary file of `target` (those a killed
// process left are removed first): the name is being written.
bool writer_holds(const std::filesystem::path& target);

// Whether `name` is a temporary file's name for a target named `target_name`.
bool is_temporary_name(const std::string& name, const std::string& target_name);

}  // namespace atomic_file

#pragma once
// A file a program writes as its output, under one rule for every output of
// every program:
//   - its place is checked and claimed before any work is done (`prepare`): a
//     folder, a socket, a missing or unwritable folder are found at once, with
//     the system's reason;
//   - a regular file (or none yet) is written to a temporary file of its own
//     beside it and renamed over the name only when complete (`commit`), so
//     the old file stays whole until the new one is, a link stays a link and
//     its target is what is replaced;
//   - a device or FIFO (/dev/null, a pipe) is written in place, never
//     replaced, and so is a name for one of the program's own descriptors
//     (/dev/stdout, /dev/fd/N), through that descriptor: a shell's >> still
//     appends;
//   - a link another user planted in a shared sticky folder (/tmp) is refused,
//     as the system refuses to follow it;
//   - temporary files never accumulate: one is removed when the output is
//     abandoned, on SIGINT and SIGTERM (see interrupts.h), and one left by a
//     killed process is removed by the next `prepare` of the same name, while
//     one that a live writer still holds is never touched.
// The first failure is kept with its reason, so a program can finish its
// other outputs and still report this one.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "atomic_file.h"

namespace outputs {

using atomic_file::landing_place;
using atomic_file::same_file;

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks and claims the place; false with failure() set when the output
    // cannot be written there.
    bool prepare(const std::filesystem::path& path);
    bool is_prepared() const { return !path_.empty(); }
    void write(std::string_view text);
    // Whether the output is written in place (a device, a FIFO, one of the
    // program's own descriptors), where what was written cannot be written
    // over.
    bool in_place() const { return is_prepared() && in_place_; }
    // Writes `text` over what was written at `offset` of a file written
    // beside its name (not in place); false when it cannot.
    bool overwrite(std::uint64_t offset, std::string_view text);
    // Flushes, closes and puts the file in place; false with failure() set
    // when anything written was lost (the old file then stays as it was).
    bool commit();
    // Drops what was written; the old file stays as it was.
    void abandon();
    // Why the file failed, empty while it has not.
    const std::string& failure() const { return failure_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    bool open_in_place();
    void fail(std::string reason);

    std::filesystem::path path_;     // as given
    std::filesystem::path landing_;  // where it lands: links followed
    bool in_place_ = false;
    std::FILE* file_ = nullptr;  // written in place
    atomic_file::AtomicFile replacement_;
    std::string failure_;
};

// Prepares `path`, writes `text` and commits; false with `reason` set.
bool write_whole_file(const std::filesystem::path& path, std::string_view text,
                      std::string& reason);

}  // namespace outputs

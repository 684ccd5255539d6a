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
//   - a device or FIFO (/dev/null, /dev/stdout, a pipe) is written in place,
//     never replaced;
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

namespace tools {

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
    // Whether the output is written in place (a device, a FIFO), where what
    // was written cannot be written over.
    bool in_place() const { return is_prepared() && temporary_.empty(); }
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

    std::filesystem::path path_;       // as given
    std::filesystem::path landing_;    // where it lands: links followed
    std::filesystem::path temporary_;  // empty when written in place
    std::FILE* file_ = nullptr;
    std::string failure_;
};

// Prepares `path`, writes `text` and commits; false with `reason` set.
bool write_whole_file(const std::filesystem::path& path, std::string_view text,
                      std::string& reason);

// Where writing `path` lands: made absolute, links followed (also one whose
// target does not exist yet), `..` resolved.
std::filesystem::path landing_place(std::filesystem::path path);

// Whether two names reach one file: the same landing place, or one file under
// two names (hard links included).
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace tools

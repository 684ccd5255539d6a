#pragma once
// A file replaced whole or not at all: the new content goes to a temporary
// file of this writer's own beside the target (temporary_file.h), created new
// with the permissions, owner and group it will keep, and is renamed over the
// target only once it is complete and on the disk. A reader always sees the whole
// old file or the whole new one; a writer that fails or is killed leaves the
// old file as it was (and a temporary file the next writer removes).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "landing_place.h"
#include "temporary_file.h"

namespace atomic_file {

// The calls through which writing a replacement fails when the disk fills up
// (at a write, the flush, the sync or the close), the old file's mode cannot
// be given or the rename is refused; a test replaces them to make that happen
// in process, and to see them made in their order.
struct SystemCalls {
    std::size_t (*write)(const void* data, std::size_t size, std::FILE* file);
    int (*flush)(std::FILE* file);
    // Has the system put the file's content on its disk: false, with errno
    // set, when it could not.
    bool (*sync)(std::FILE* file);
    int (*close)(std::FILE* file);
    void (*rename)(const std::filesystem::path& from, const std::filesystem::path& to,
                   std::error_code& error);
    // The same for a folder's names, after a rename in it.
    void (*sync_folder)(const std::filesystem::path& folder);
    bool (*set_mode)(std::FILE* file, const std::filesystem::path& path,
                     std::filesystem::perms mode);
};
SystemCalls& system_calls();

class AtomicFile {
  public:
    AtomicFile() = default;
    ~AtomicFile() { abandon(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts new content for `target` (a regular file or nothing yet; a link
    // is the caller's to follow first): the temporary file, with the old
    // file's permissions, owner and group from its first byte (a new file's
    // under the umask when there is none). A file its owner made read-only,
    // or that this process may not write, is left alone. False with
    // failure() set.
    bool begin(const std::filesystem::path& target, bool text = false);
    void write(std::string_view bytes);
    // Writes `bytes` over those written at `offset`; false when it cannot.
    bool overwrite(std::uint64_t offset, std::string_view bytes);
    // Flushes, syncs, closes and renames the temporary file over the target,
    // then syncs the folder, so a power cut right after leaves the old file
    // or the new one whole, never a name with no content; false with
    // failure() set when anything written was lost (the old file then stays
    // as it was, and the temporary file is removed).
    bool commit();
    // Drops what was written; the old file stays as it was.
    void abandon();

    bool active() const { return file_ != nullptr; }
    const std::filesystem::path& temporary() const { return temporary_; }
    // Why the file failed, empty while it has not.
    const std::string& failure() const { return failure_; }

  private:
    void fail(std::string reason);

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::FILE* file_ = nullptr;
    std::string failure_;
};

// Replaces the file at `path` (through links, as landing_place follows them)
// with `content`, as text or bytes. A file its owner made read-only, or that
// this process may not write, is left alone. False with `reason` set when the
// file was not replaced.
bool replace_file(const std::filesystem::path& path, std::string_view content, bool text,
                  std::string& reason);

}  // namespace atomic_file

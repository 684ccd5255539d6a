#include "atomic_file.h"

#include <cerrno>
#include <climits>  // LONG_MAX
#include <cstring>  // std::strerror
#include <system_error>

#include "system_file.h"

namespace atomic_file {

namespace fs = std::filesystem;

SystemCalls& system_calls() {
    static SystemCalls calls = {
        [](const void* data, std::size_t size, std::FILE* file) {
            return std::fwrite(data, 1, size, file);
        },
        [](std::FILE* file) { return std::fflush(file); },
        system::sync,
        [](std::FILE* file) { return std::fclose(file); },
        system::rename,
        system::sync_folder,
        system::set_mode,
    };
    return calls;
}

bool AtomicFile::begin(const fs::path& target, bool text) {
    abandon();
    failure_.clear();
    target_ = target;
    std::error_code error;
    const fs::file_status old = fs::status(target, error);
    const bool replacing = fs::is_regular_file(old);
    if (replacing) {
        // A file its owner made read-only, or that this writer may not write
        // (immutable, another's), is theirs to keep: the rename would not ask.
        if ((old.permissions() & fs::perms::owner_write) == fs::perms::none) {
            fail("the file is read-only");
            return false;
        }
        // Opening for update writes nothing; it asks whether this writer may.
        std::FILE* probe = system::open_for_update(target);
        if (!probe) {
            fail(std::strerror(errno));
            return false;
        }
        std::fclose(probe);
    }
    remove_stale_temporaries(target);
    // Owner-only until the old file's own permissions are given, before the
    // first byte: a private file is never readable by others, not even for a
    // moment.
    file_ =
        create_temporary(target, temporary_, replacing ? fs::perms(0600) : fs::perms(0666), text);
    if (!file_) {
        fail(std::strerror(errno));
        temporary_.clear();
        return false;
    }
    if (replacing) {
        system::keep_owner(file_, target);
        if (!system_calls().set_mode(file_, temporary_, old.permissions() & fs::perms::mask)) {
            fail(std::strerror(errno));
            abandon();
            return false;
        }
    }
    return true;
}

void AtomicFile::write(std::string_view bytes) {
    if (!file_ || !failure_.empty() || bytes.empty())
        return;
    if (system_calls().write(bytes.data(), bytes.size(), file_) != bytes.size())
        fail(std::strerror(errno));
}

bool AtomicFile::overwrite(std::uint64_t offset, std::string_view bytes) {
    if (!file_ || !failure_.empty())
        return false;
    // long may be 32 bits, so a larger offset is refused before the cast. The last seek returns to
    // the end, where the next write must append.
    if (offset > static_cast<std::uint64_t>(LONG_MAX) ||
        std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
        system_calls().write(bytes.data(), bytes.size(), file_) != bytes.size() ||
        std::fseek(file_, 0, SEEK_END) != 0) {
        fail(std::strerror(errno));
        return false;
    }
    return true;
}

bool AtomicFile::commit() {
    if (!file_)
        return false;
    if (system_calls().flush(file_) != 0)
        fail(std::strerror(errno));
    // Before the rename: a file system may otherwise keep the new name and
    // not yet the content after a crash.
    if (failure_.empty() && !system_calls().sync(file_))
        fail(std::strerror(errno));
    // The lock that tells other writers' clean-up this file is live outlives
    // the close (which can still fail, and must before the rename) until the
    // name is the target's, where the system renames a file held open.
    const int held = system::kRenamesHeldFiles ? system::hold(file_, temporary_) : -1;
    if (system_calls().close(file_) != 0)
        fail(std::strerror(errno));
    file_ = nullptr;
    if (failure_.empty()) {
        std::error_code error;
        system_calls().rename(temporary_, target_, error);
        if (error)
            fail(error.message());
        else
            system_calls().sync_folder(target_.parent_path());
    }
    if (held >= 0)
        system::let_go(held);
    const bool ok = failure_.empty();
    abandon();
    return ok;
}

void AtomicFile::abandon() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);  // gone already after a rename
    }
    temporary_.clear();
}

void AtomicFile::fail(std::string reason) {
    if (failure_.empty())
        failure_ = std::move(reason);
}

bool replace_file(const fs::path& path, std::string_view content, bool text, std::string& reason) {
    std::string refusal;
    const fs::path target = landing_place(path, &refusal);
    if (!refusal.empty()) {
        reason = refusal;
        return false;
    }
    AtomicFile file;
    if (file.begin(target, text)) {
        file.write(content);
        file.commit();
    }
    reason = file.failure();
    return reason.empty();
}

}  // namespace atomic_file

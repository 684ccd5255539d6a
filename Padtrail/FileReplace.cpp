#include "FileReplace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>  // std::strerror
#include <optional>
#include <random>
#include <system_error>

#include "FileOpen.h"
#include "TextFormat.h"

namespace fs = std::filesystem;

namespace {

// A name no other writer uses: two hosts on one data folder, or two storages
// in one host, each write their own temporary file.
fs::path TemporaryName(const fs::path& target) {
    static std::mt19937_64 random(std::random_device{}());
    fs::path name = target;
    name += textfmt::format(".{:016x}.tmp", random());
    return name;
}

// TARGET.<16 hex digits>.tmp: the names TemporaryName gives.
bool IsTemporaryOf(const fs::path& candidate, const fs::path& target) {
    const std::string name = candidate.filename().string();
    const std::string base = target.filename().string();
    if (name.size() != base.size() + 21 || !name.starts_with(base) || name[base.size()] != '.' ||
        !name.ends_with(".tmp"))
        return false;
    return name.find_first_not_of("0123456789abcdef", base.size() + 1) == base.size() + 17;
}

// A host killed while it wrote leaves its temporary file; the next write
// removes it, and never one that a live writer (another host) still holds.
void RemoveAbandonedTemporaries(const fs::path& target) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error))
        if (IsTemporaryOf(entry.path(), target))
            RemoveIfAbandoned(entry.path());
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// The old file's own permissions, to give the new one; none when there is no
// old file (a folder in the way fails at the rename, with its own reason). A
// file its owner made read-only, or that this writer may not open for
// writing, is not to be replaced.
bool OldPermissions(const fs::path& target, std::optional<fs::perms>& mode, std::string& reason) {
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (!fs::is_regular_file(status))
        return true;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
        reason = "the file is read-only";
        return false;
    }
    // Opening for update writes nothing; it asks whether this writer may.
    std::FILE* probe = OpenForUpdate(target);
    if (!probe) {
        reason = ErrnoText();
        return false;
    }
    std::fclose(probe);
    mode = status.permissions();
    return true;
}

}  // namespace

bool ReplaceFile(const fs::path& target, const std::string& text, std::string& reason) {
    std::optional<fs::perms> mode;
    if (!OldPermissions(target, mode, reason))
        return false;
    RemoveAbandonedTemporaries(target);

    // A link or file at the chosen name makes the creation fail instead of
    // being written through; a new name is then tried.
    fs::path temporary;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temporary = TemporaryName(target);
        file = CreateExclusive(temporary);
        if (!file && errno != EEXIST)
            break;
    }
    if (!file) {
        reason = ErrnoText();
        return false;
    }

    auto fail = [&](std::string why) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        reason = std::move(why);
        return false;
    };

    // The permissions come before the contents, so a private file is never
    // readable by others, not even for a moment.
    std::error_code error;
    if (mode) {
        KeepOwner(file, target);
        fs::permissions(temporary, *mode, fs::perm_options::replace, error);
    }
    if (error) {
        std::fclose(file);
        return fail(error.message());
    }
    const bool written =
        std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    const std::string writeError = written ? "" : ErrnoText();
    if (std::fclose(file) != 0 && written)
        return fail(ErrnoText());
    if (!written)
        return fail(writeError);

    fs::rename(temporary, target, error);
    if (error)
        return fail(error.message());
    return true;
}

/*
 * Gives a writer its own randomly named file beside the target and keeps it marked as in use until
 * the writer lets go. A writer calls create_temporary, then close_holding, and hands that result
 * to release_temporary. The two folder scans pick files by name pattern and leave it to the system
 * layer to tell a live writer's file from an abandoned one.
 */
#include "temporary_file.h"

#include <cerrno>
#include <random>
#include <system_error>

#include "system_file.h"

namespace atomic_file {

namespace fs = std::filesystem;

std::FILE* create_temporary(const fs::path& target, fs::path& temporary, fs::perms mode,
                            bool text) {
    // A name no other writer uses: two hosts on one data folder, or two
    // programs on one output, each write their own.
    static std::mt19937_64 random(std::random_device{}());
    static const char digits[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string suffix = ".0123456789abcdef.tmp";
        // Fills indexes 16 down to 1, leaving the dot at 0: bits ending in 0x2f put 'f' at 16 and
        // '2' at 15.
        for (std::uint64_t bits = random(), i = 0; i < 16; ++i, bits >>= 4)
            suffix[16 - i] = digits[bits & 0xF];
        temporary = target;
        temporary += suffix;
        if (std::FILE* file = system::create_exclusive(temporary, text, mode))
            return file;
        // Only a taken name is worth another try; any other error would meet the next name too.
        if (errno != EEXIST)
            return nullptr;
    }
    errno = EEXIST;
    return nullptr;
}

int close_holding(std::FILE* file, const fs::path& temporary) {
    // Held before fclose, which would otherwise end the writer's own hold and leave a gap.
    const int held = system::hold(file, temporary);
    const int saved = errno;
    if (std::fclose(file) != 0) {
        const int closing = errno;
        release_temporary(held);
        errno = closing;
        return -1;
    }
    errno = saved;
    return held;
}

void release_temporary(int held) {
    if (held >= 0)
        system::let_go(held);
}

bool is_temporary_name(const std::string& name, const std::string& target_name) {
    // TARGET.<16 hex digits>.tmp
    if (name.size() != target_name.size() + 21 ||
        name.compare(0, target_name.size(), target_name) || name[target_name.size()] != '.' ||
        name.compare(name.size() - 4, 4, ".tmp"))
        return false;
    // For a five-letter target the digits fill indexes 6 to 21, so the first other character must
    // be the dot at 22.
    return name.find_first_not_of("0123456789abcdef", target_name.size() + 1) ==
           target_name.size() + 17;
}

void remove_stale_temporaries(const fs::path& target) {
    const std::string target_name = target.filename().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error))
        if (is_temporary_name(entry.path().filename().string(), target_name))
            system::remove_if_abandoned(entry.path());
}

bool writer_holds(const fs::path& name) {
    std::error_code error;
    // A bare file name has no parent path to scan until it is made absolute.
    const fs::path target = fs::absolute(name, error);
    remove_stale_temporaries(target);
    const std::string target_name = target.filename().string();
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error))
        if (is_temporary_name(entry.path().filename().string(), target_name))
            return true;
    return false;
}

}  // namespace atomic_file

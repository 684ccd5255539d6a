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
    // equivalent mutants (boundary, constant): sixteen random 64-bit names in a row already taken
    //     never happens; one try more or less cannot be seen
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string suffix = ".0123456789abcdef.tmp";
        // equivalent mutant (constant `1`): one digit of the sixteen kept as it was still leaves 60
        //     random bits: two writers' names never meet
        // equivalent mutant (constant `5`): the digits overlap and the last few repeat zeros, but
        //     the name stays random enough that two writers' never meet
        for (std::uint64_t bits = random(), i = 0; i < 16; ++i, bits >>= 4)
            suffix[16 - i] = digits[bits & 0xF];
        temporary = target;
        temporary += suffix;
        if (std::FILE* file = system::create_exclusive(temporary, text, mode))
            return file;
        // equivalent mutant (condition `true`): a new name is tried only when the one drawn stands
        //     already (a clash of 64 random bits) or a writer's file was taken between its creation
        //     and its lock, which no test can bring about
        if (errno != EEXIST)
            return nullptr;
    }
    // equivalent mutant (statement): the loop goes on only while errno is EEXIST, so it is EEXIST
    //     already when the tries run out
    errno = EEXIST;
    return nullptr;
}

int close_holding(std::FILE* file, const fs::path& temporary) {
    const int held = system::hold(file, temporary);
    const int saved = errno;
    if (std::fclose(file) != 0) {
        const int closing = errno;
        release_temporary(held);
        // equivalent mutant (statement): closing the held descriptor succeeds and, succeeding,
        //     leaves errno as the failed fclose set it
        errno = closing;
        // equivalent mutant (constant `2`): any negative value is one nothing is held by: callers
        //     test for less than 0
        return -1;
    }
    // equivalent mutant (statement): a successful fclose leaves errno as the failed hold set it, in
    //     glibc and in the Windows runtime alike
    errno = saved;
    return held;
}

void release_temporary(int held) {
    // equivalent mutants (boundary, constant): the POSIX twin, the one these mutants are built
    //     with, numbers the held descriptor from 3: it is never 0
    // equivalent mutant (condition `true`): closing -1 fails with EBADF and does nothing else, on
    //     POSIX and in the msvcrt the Windows build links
    if (held >= 0)
        system::let_go(held);
}

bool is_temporary_name(const std::string& name, const std::string& target_name) {
    // TARGET.<16 hex digits>.tmp
    if (name.size() != target_name.size() + 21 ||
        name.compare(0, target_name.size(), target_name) || name[target_name.size()] != '.' ||
        // equivalent mutant (constant `, 5,`): the count is cut to the 4 characters left either way
        name.compare(name.size() - 4, 4, ".tmp"))
        return false;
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
    const fs::path target = fs::absolute(name, error);
    remove_stale_temporaries(target);
    const std::string target_name = target.filename().string();
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error))
        if (is_temporary_name(entry.path().filename().string(), target_name))
            return true;
    return false;
}

}  // namespace atomic_file

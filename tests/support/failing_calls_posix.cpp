/*
 * Defines C library functions in the test program itself, where the dynamic linker finds them
 * before the library's own. Each one looks up the real function on its first call and passes calls
 * on, unless the shared Armed state tells it to fail or to alter the answer. Failures reach only
 * paths inside the armed folder, while the noexec answer applies everywhere. An fdopen error is
 * used up by one call; the other errors last until armed() is reset.
 */
#include "failing_calls.h"

#include <dlfcn.h>  // dlsym
#include <fcntl.h>
#include <sys/file.h>  // flock
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>  // realpath
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>  // std::exchange

namespace fs = std::filesystem;

namespace failing_calls {

Armed& armed() {
    // Built on first use, so a wrapper called while other static objects are still being
    // constructed finds it ready.
    static Armed calls;
    return calls;
}

int open_descriptors() {
    // The count includes the descriptor the iterator itself opens, so compare two results rather
    // than reading one as exact: with only 0, 1 and 2 open it gives 4.
    return static_cast<int>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

namespace {

fs::path opened_path(int fd) {
    std::error_code error;
    // A descriptor that cannot be resolved gives an empty path, which is_within rejects.
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
}

bool is_within(const fs::path& path) {
    const fs::path& folder = armed().within;
    if (folder.empty() || path.empty())
        return false;
    // Compares text only, without following links. With /tmp/a armed, /tmp/a/../b/x becomes
    // /tmp/b/x, then ../b/x, and is outside. The armed folder must be absolute, or nothing
    // matches.
    const fs::path relative = fs::absolute(path).lexically_normal().lexically_relative(folder);
    return !relative.empty() && relative.native().rfind("..", 0) != 0;
}

// Whether a call on `path` armed with `error` fails: errno is then set.
bool fails(int error, const char* path) {
    if (!error || !is_within(path))
        return false;
    errno = error;
    return true;
}

}  // namespace

void* next_call(const char* name) {
    // RTLD_NEXT searches the objects after the one making this call, so it skips the definitions
    // below, which would otherwise call themselves.
    return dlsym(RTLD_NEXT, name);
}

}  // namespace failing_calls

using namespace failing_calls;

extern "C" int flock(int fd, int operation) noexcept {
    static const auto next = real<int (*)(int, int)>("flock");
    // The writer's own lock only: a sweep for abandoned files tries without
    // waiting, and the other writer's lock is taken in here.
    static bool racing = false;
    if (armed().before_lock && operation == LOCK_EX && !racing) {
        const fs::path path = opened_path(fd);
        if (is_within(path)) {
            // Set while the hook runs, so a lock the hook takes itself goes straight to the real
            // flock instead of starting the hook again.
            racing = true;
            armed().before_lock(path);
            racing = false;
        }
    }
    return next(fd, operation);
}

extern "C" std::FILE* fdopen(int fd, const char* mode) noexcept {
    static const auto next = real<std::FILE* (*)(int, const char*)>("fdopen");
    if (armed().fdopen_error && is_within(opened_path(fd))) {
        // Clears the error as it is used, so a retry succeeds. As with a real failure, the
        // descriptor stays open and still belongs to the caller.
        errno = std::exchange(armed().fdopen_error, 0);
        return nullptr;
    }
    return next(fd, mode);
}

extern "C" int open(const char* path, int flags, ...) {
    static const auto next = real<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list more;
        va_start(more, flags);
        mode = static_cast<mode_t>(va_arg(more, int));
        va_end(more);
    }
    // Opens without O_CREAT pass through, so existing files can still be read while creation
    // fails.
    if ((flags & O_CREAT) && fails(armed().create_error, path))
        return -1;
    return next(path, flags, mode);
}

extern "C" int mkdir(const char* path, mode_t mode) noexcept {
    static const auto next = real<int (*)(const char*, mode_t)>("mkdir");
    if (fails(armed().mkdir_error, path))
        return -1;
    return next(path, mode);
}

extern "C" int chmod(const char* path, mode_t mode) noexcept {
    static const auto next = real<int (*)(const char*, mode_t)>("chmod");
    if (fails(armed().chmod_error, path))
        return -1;
    return next(path, mode);
}

extern "C" int fchmodat(int folder, const char* path, mode_t mode, int flags) noexcept {
    static const auto next = real<int (*)(int, const char*, mode_t, int)>("fchmodat");
    // Shares its setting with chmod, so a mode change fails by either route;
    // std::filesystem::permissions may use this one.
    if (fails(armed().chmod_error, path))
        return -1;
    return next(folder, path, mode, flags);
}

extern "C" int fclose(std::FILE* stream) {
    static const auto next = real<int (*)(std::FILE*)>("fclose");
    // The path must be looked up before the real close, which frees the stream and its descriptor.
    const bool fails = armed().close_error && is_within(opened_path(fileno(stream)));
    const int answer = next(stream);
    if (!fails)
        return answer;
    errno = armed().close_error;
    return EOF;
}

extern "C" int unlink(const char* path) noexcept {
    static const auto next = real<int (*)(const char*)>("unlink");
    if (fails(armed().remove_error, path))
        return -1;
    return next(path);
}

extern "C" int remove(const char* path) noexcept {
    static const auto next = real<int (*)(const char*)>("remove");
    // Needed beside unlink because the C library's remove does not come back through the unlink
    // defined here.
    if (fails(armed().remove_error, path))
        return -1;
    return next(path);
}

extern "C" char* realpath(const char* path, char* resolved) noexcept {
    static const auto next = real<char* (*)(const char*, char*)>("realpath");
    if (fails(armed().resolve_error, path))
        return nullptr;
    return next(path, resolved);
}

extern "C" int statvfs(const char* path, struct statvfs* mounted) noexcept {
    static const auto next = real<int (*)(const char*, struct statvfs*)>("statvfs");
    const int answer = next(path, mounted);
    // The flag is added only to a successful answer, so real errors pass through unchanged.
    if (answer == 0 && armed().noexec)
        mounted->f_flag |= ST_NOEXEC;
    return answer;
}

#pragma once
// Calls of the C library and others that a test program linking
// failing_calls_posix.cpp stands in for, to bring about what a test cannot
// otherwise: another writer taking a file between its creation and its lock,
// a descriptor the C library will not wrap, a file or folder that cannot be
// made or removed, every file system mounted noexec; libwebp and cairo failing
// to encode (failing_pictures_posix.cpp); SDL failing to open a window, and
// what it made and let go (failing_sdl_posix.cpp). Nothing changes until a
// test arms a call; a Disarm puts the real ones back however the test ends.
#include <filesystem>
#include <functional>
#include <string>

namespace failing_calls {

struct Armed {
    std::filesystem::path within;  // only calls on files in this folder
    // Runs before a writer's own lock on a file, once per lock.
    std::function<void(const std::filesystem::path& to_lock)> before_lock;
    int fdopen_error = 0;   // the next fdopen fails so
    int create_error = 0;   // each open that creates a file fails so
    int mkdir_error = 0;    // each mkdir fails so
    int chmod_error = 0;    // each change of a folder's or file's mode fails so
    int remove_error = 0;   // each removal of a file fails so
    int close_error = 0;    // each stream closed fails so, closed all the same
    int resolve_error = 0;  // each path resolved to its real one fails so
    bool noexec = false;    // each file system, wherever it is, says it is noexec
    // Pictures, wherever they are written or read:
    bool webp_wrong_version = false;          // libwebp is not the one built against
    int webp_encode_error = 0;                // frames libwebp encodes fail with this code:
    int webp_encodes_before_error = 0;        // after this many,
    int webp_errors = 1 << 30;                // this many of them
    std::size_t webp_encoded_bytes = 0;       // frames come out this long, zeros, none encoded
    bool png_write_error = false;             // cairo cannot write a PNG
    std::function<void()> while_png_encodes;  // runs as cairo starts to write one
    // SDL, each failing with its reason when it is not empty:
    std::string sdl_refusal;         // SDL_Init
    bool offscreen = false;          // SDL_Init works, with SDL's invisible driver
    std::string window_refusal;      // SDL_CreateWindow
    std::string gl_refusal;          // SDL_GL_CreateContext
    bool gl_loader_refusal = false;  // libGL.so.1 cannot be opened once a window is made
    // What SDL made and let go since the calls were armed.
    int sdl_inits = 0, sdl_quits = 0;
    int windows_made = 0, windows_destroyed = 0;
    int contexts_made = 0, contexts_deleted = 0;
    int waited_ms = 0;             // SDL_Delay's, in all
    void (*hit_test)() = nullptr;  // the window's, as last set
    int swap_interval = -100;      // as last asked for
    int swap_interval_answer = 1;  // 0 given, -1 refused, otherwise the driver's
};

Armed& armed();

// Nothing armed from its start, the real calls back at its end.
struct Disarm {
    Disarm() { armed() = {}; }
    ~Disarm() { armed() = {}; }
};

int open_descriptors();

// The call this program stands in for, as the library that has it answers.
void* next_call(const char* name);
template <typename Call> Call real(const char* name) {
    return reinterpret_cast<Call>(next_call(name));
}

}  // namespace failing_calls

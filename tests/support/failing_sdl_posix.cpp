// SDL's window calls, failing when a test arms them and counted, and the
// opening of OpenGL's library by the program itself (failing_calls.h).
#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

#include "failing_calls.h"

using failing_calls::armed;
using failing_calls::real;

extern "C" int SDL_Init(Uint32 flags) {
    static const auto next = real<int (*)(Uint32)>("SDL_Init");
    // SDL_SetError returns -1, which doubles as the failure code here. The "%s" keeps a percent
    // sign in the refusal from being read as a format.
    if (!armed().sdl_refusal.empty())
        return SDL_SetError("%s", armed().sdl_refusal.c_str());
    const int answer = next(flags);
    // The comparison adds 1 on success and 0 otherwise, so neither a refused nor a failed start is
    // counted.
    armed().sdl_inits += answer == 0;
    return answer;
}

extern "C" const char* SDL_GetCurrentVideoDriver(void) {
    static const auto next = real<const char* (*)()>("SDL_GetCurrentVideoDriver");
    return armed().offscreen ? "offscreen" : next();
}

extern "C" void SDL_Quit(void) {
    static const auto next = real<void (*)()>("SDL_Quit");
    ++armed().sdl_quits;
    next();
}

// A refusal sets SDL's error text and returns null, just as a real failure would, without asking
// SDL for a window.
extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h,
                                        Uint32 flags) {
    static const auto next =
        real<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
    if (!armed().window_refusal.empty()) {
        SDL_SetError("%s", armed().window_refusal.c_str());
        return nullptr;
    }
    SDL_Window* window = next(title, x, y, w, h, flags);
    // Raised after SDL has returned, so the window does not count as made while SDL is still
    // creating it; dlopen below relies on that.
    armed().windows_made += window != nullptr;
    return window;
}

extern "C" void SDL_DestroyWindow(SDL_Window* window) {
    static const auto next = real<void (*)(SDL_Window*)>("SDL_DestroyWindow");
    ++armed().windows_destroyed;
    next(window);
}

extern "C" SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    static const auto next = real<SDL_GLContext (*)(SDL_Window*)>("SDL_GL_CreateContext");
    if (!armed().gl_refusal.empty()) {
        SDL_SetError("%s", armed().gl_refusal.c_str());
        return nullptr;
    }
    SDL_GLContext context = next(window);
    // Failed creations add nothing, so this count can be compared with contexts_deleted to find a
    // context left behind.
    armed().contexts_made += context != nullptr;
    return context;
}

extern "C" void SDL_GL_DeleteContext(SDL_GLContext context) {
    static const auto next = real<void (*)(SDL_GLContext)>("SDL_GL_DeleteContext");
    ++armed().contexts_deleted;
    next(context);
}

extern "C" int SDL_SetWindowHitTest(SDL_Window* window, SDL_HitTest callback, void* data) {
    static const auto next = real<int (*)(SDL_Window*, SDL_HitTest, void*)>("SDL_SetWindowHitTest");
    // Kept as a plain function pointer, which must be cast back to SDL_HitTest before it is
    // called. SDL still receives the callback too.
    armed().hit_test = reinterpret_cast<void (*)()>(callback);
    return next(window, callback, data);
}

extern "C" int SDL_GL_SetSwapInterval(int interval) {
    static const auto next = real<int (*)(int)>("SDL_GL_SetSwapInterval");
    // The request is recorded before the answer is chosen, so a test sees the interval even when
    // it is refused. An armed answer of 0 claims success and -1 claims failure, both without
    // reaching SDL; other values let SDL decide.
    armed().swap_interval = interval;
    if (armed().swap_interval_answer == 0)
        return 0;
    if (armed().swap_interval_answer == -1)
        return SDL_SetError("no vsync here");
    return next(interval);
}

extern "C" void SDL_Delay(Uint32 ms) {
    static const auto next = real<void (*)(Uint32)>("SDL_Delay");
    // The real wait still happens; the sum only adds up what was asked for.
    armed().waited_ms += int(ms);
    next(ms);
}

// SDL opens OpenGL's library as it makes the window; Dear ImGui's renderer
// opens it again, for its own function pointers, after.
extern "C" void* dlopen(const char* file, int mode) noexcept {
    // The refusal needs a window that is made and not yet destroyed. SDL's own opening, inside
    // SDL_CreateWindow, comes before windows_made goes up and so passes for the first window,
    // while a later opening gets null. A null name, which asks for the program itself, must be
    // ruled out before strcmp.
    static const auto next = real<void* (*)(const char*, int)>("dlopen");
    if (armed().gl_loader_refusal && file && std::strcmp(file, "libGL.so.1") == 0 &&
        armed().windows_made > armed().windows_destroyed)
        return nullptr;
    return next(file, mode);
}

#pragma once
// What a window shows on the screen, read from the window system as a person
// would see it, not from the program's own drawing buffers: a frame drawn
// but never put on screen shows here as the one before.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "raster.h"

bool ReadWindowOnScreen(SDL_Window* window, pictures::Image& image);

// Reads the window from the screen until it shows `expected`, for at most
// `bound`: the window system puts a swapped frame on the screen in its own
// time, later on a busy machine. False when it cannot be read; `image` is
// then what it last showed.
inline bool WaitForWindowOnScreen(SDL_Window* window, const pictures::Image& expected,
                                  pictures::Image& image,
                                  std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (!ReadWindowOnScreen(window, image))
            return false;
        if ((image.width == expected.width && image.height == expected.height &&
             image.pixels == expected.pixels) ||
            std::chrono::steady_clock::now() > until)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

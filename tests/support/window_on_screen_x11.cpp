#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "window_on_screen.h"

namespace {

bool failed = false;

// A window partly off the screen cannot be read; Xlib's own handler would
// end the process for it.
int note_failure(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}

}  // namespace

bool ReadWindowOnScreen(SDL_Window* window, pictures::Image& image) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes))
        return false;
    failed = false;
    auto* const before = XSetErrorHandler(note_failure);
    XImage* shown = XGetImage(display, info.info.x11.window, 0, 0, attributes.width,
                              attributes.height, AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(before);
    if (shown && failed) {
        XDestroyImage(shown);
        shown = nullptr;
    }
    if (!shown)
        return false;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.resize(std::size_t(image.width) * image.height);
    // Xvfb's 24-bit screen keeps red, green and blue in the low three bytes.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[std::size_t(y) * image.width + x] =
                std::uint32_t(XGetPixel(shown, x, y) & 0xFFFFFF) | 0xFF000000u;
    XDestroyImage(shown);
    return true;
}

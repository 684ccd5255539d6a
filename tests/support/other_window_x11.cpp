// Its own connection to the display: to SDL's, a window of another program.
#include <X11/Xlib.h>

#include "other_window.h"

struct OtherWindow::System {
    Display* display = nullptr;
    Window window = 0;
};

OtherWindow::OtherWindow() : system_(std::make_unique<System>()) {
    Display* display = system_->display = XOpenDisplay(nullptr);
    // With no display to open, the object stays empty and the destructor has nothing to close.
    if (!display)
        return;
    system_->window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 200, 0, 0, 0);
    XMapWindow(display, system_->window);
    // Focusing a window that is not viewable is an X error, so the server must have handled the
    // map request first.
    XSync(display, False);
    XSetInputFocus(display, system_->window, RevertToParent, CurrentTime);
    // Pushes the focus request out of Xlib's buffer before the constructor returns.
    XSync(display, False);
}

OtherWindow::~OtherWindow() {
    if (!system_->display)
        return;
    XDestroyWindow(system_->display, system_->window);
    XCloseDisplay(system_->display);
}

// A plain window of the process's own, not SDL's: to SDL, the focus is gone.
#include <windows.h>

#include "other_window.h"

struct OtherWindow::System {
    HWND window = nullptr;
};

OtherWindow::OtherWindow() : system_(std::make_unique<System>()) {
    system_->window =
        CreateWindowExW(0, L"STATIC", L"the game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200,
                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(system_->window);
    SetFocus(system_->window);
}

OtherWindow::~OtherWindow() {
    if (system_->window)
        DestroyWindow(system_->window);
}

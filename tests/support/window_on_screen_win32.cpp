/*
 * Copies a window's client area from its device context into a 32-bit bitmap in memory, then hands
 * the pixels over as an image with full alpha. It returns false when SDL has no Windows handle for
 * the window or when a copying step fails, and the image is then left as it was.
 */
#include <SDL_syswm.h>
#include <windows.h>

#include "window_on_screen.h"

bool ReadWindowOnScreen(SDL_Window* window, pictures::Image& image) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills in the rest, so it must be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS)
        return false;
    HWND hwnd = info.info.win.window;
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = client.right - client.left, height = client.bottom - client.top;
    HDC shown = GetDC(hwnd);
    HDC copy = CreateCompatibleDC(shown);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // the first row is the top one
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(copy, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Each step needs the one before it, and the chain stops at the first failure.
    const bool copied = bitmap && SelectObject(copy, bitmap) &&
                        BitBlt(copy, 0, 0, width, height, shown, 0, 0, SRCCOPY);
    if (copied) {
        // GDI may batch its drawing, so the copy must be finished before the bitmap's memory is
        // read directly.
        GdiFlush();
        image.width = width;
        image.height = height;
        const auto* pixels = static_cast<const std::uint32_t*>(bits);
        // At four bytes a pixel the rows have no padding, so the whole bitmap is one unbroken run.
        image.pixels.assign(pixels, pixels + std::size_t(width) * height);
        for (std::uint32_t& pixel : image.pixels)
            pixel |= 0xFF000000u;  // BGRA in memory: 0xAARRGGBB as a number
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(hwnd, shown);
    return copied;
}

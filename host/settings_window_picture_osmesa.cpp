// The settings window as a picture: Dear ImGui's OpenGL2 backend drawing into
// Mesa's off-screen buffer. Windows has no OSMesa: its twin draws through a
// hidden SDL window (settings_window_picture_sdl.cpp).
#include <GL/osmesa.h>

#include "settings_window.h"

namespace host {

bool SettingsWindow::render(PluginSettingsWindow& page, Image& image, std::string& error) {
    OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (!mesa) {
        error = "no off-screen OpenGL context";
        return false;
    }
    image.width = width_;
    image.height = height_;
    image.pixels.assign(static_cast<std::size_t>(width_) * height_, 0);
    if (!OSMesaMakeCurrent(mesa, image.pixels.data(), GL_UNSIGNED_BYTE, width_, height_)) {
        OSMesaDestroyContext(mesa);
        error = "cannot draw into the off-screen buffer";
        return false;
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0);  // first row at the top, as PNG has it

    draw_picture(page);
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);  // lets Mesa free the framebuffer
    OSMesaDestroyContext(mesa);

    for (auto& pixel : image.pixels)
        pixel |= 0xFF000000u;
    return true;
}

}  // namespace host

// The settings window as a picture: Dear ImGui's OpenGL2 backend drawing into
// Mesa's off-screen buffer, Mesa opened at the first picture
// (mesa_offscreen.h). Windows has no OSMesa: its twin draws through a hidden
// SDL window (settings_picture_sdl.cpp).
#include "mesa_offscreen.h"
#include "settings_picture.h"

namespace pictures {

bool render_settings_window(host::SettingsWindow& window, PluginSettingsWindow& page, Image& image,
                            std::string& error) {
    if (!open_mesa(error))
        return false;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (!context) {
        error = "no off-screen OpenGL context";
        return false;
    }
    image.width = window.width();
    image.height = window.height();
    image.pixels.assign(static_cast<std::size_t>(window.width()) * window.height(), 0);
    if (!OSMesaMakeCurrent(context, image.pixels.data(), GL_UNSIGNED_BYTE, window.width(),
                           window.height())) {
        OSMesaDestroyContext(context);
        error = "cannot draw into the off-screen buffer";
        return false;
    }
    OSMesaPixelStore(OSMESA_Y_UP, 0);  // first row at the top, as PNG has it

    draw_settings_picture(window, page);
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);  // lets Mesa free the framebuffer
    OSMesaDestroyContext(context);

    for (auto& pixel : image.pixels)
        pixel |= 0xFF000000u;
    return true;
}

}  // namespace pictures

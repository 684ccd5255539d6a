// The settings window as a picture: Dear ImGui's OpenGL2 backend drawing into
// Mesa's off-screen buffer. Windows has no OSMesa: its twin draws through a
// hidden SDL window (settings_window_picture_sdl.cpp).
#include <GL/osmesa.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>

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

    ImGui::SetCurrentContext(context_);
    ImGui_ImplOpenGL2_Init();
    // A new window settles its layout over its first frames.
    for (int i = 0; i < 3; ++i) {
        ImGui_ImplOpenGL2_NewFrame();
        frame(page, {}, {}, false);
    }
    glViewport(0, 0, width_, height_);
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glFinish();
    ImGui_ImplOpenGL2_Shutdown();
    OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);  // lets Mesa free the framebuffer
    OSMesaDestroyContext(mesa);

    for (auto& pixel : image.pixels)
        pixel |= 0xFF000000u;
    return true;
}

}  // namespace host

// What the settings page's picture draws, the same on every system: the
// OpenGL context is the twins' part (settings_picture_osmesa.cpp,
// settings_picture_sdl.cpp).
#ifdef _WIN32
#include <windows.h>  // what Windows' GL/gl.h expects before it
#endif
#include <GL/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>

#include "settings_picture.h"

namespace pictures {

void draw_settings_picture(host::SettingsWindow& window, PluginSettingsWindow& page) {
    ImGui::SetCurrentContext(window.context());
    ImGui_ImplOpenGL2_Init();
    // A new window settles its layout over its first frames.
    for (int i = 0; i < 3; ++i) {
        ImGui_ImplOpenGL2_NewFrame();
        window.draw_frame(page);
    }
    glViewport(0, 0, window.width(), window.height());
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    glFinish();
    ImGui_ImplOpenGL2_Shutdown();
}

}  // namespace pictures

// What the settings page's picture draws, the same on every system: the
// OpenGL context is the twins' part (settings_window_picture_osmesa.cpp,
// settings_window_picture_sdl.cpp).
#ifdef _WIN32
#include <windows.h>  // what Windows' GL/gl.h expects before it
#endif
#include <GL/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl2.h>

#include "settings_window.h"

namespace host {

void SettingsWindow::draw_picture(PluginSettingsWindow& page) {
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
}

}  // namespace host

#pragma once
// A picture of the host's settings window with the plugin's page in it,
// rendered with OpenGL. The context is each system's own:
// settings_picture_osmesa.cpp (Mesa's off-screen one) and
// settings_picture_sdl.cpp (a hidden SDL window's, on Windows).
#include <string>

#include "raster.h"
#include "settings_window.h"

namespace pictures {

// False with `error` set when no OpenGL context can be had.
bool render_settings_window(host::SettingsWindow& window, PluginSettingsWindow& page, Image& image,
                            std::string& error);

// The picture's frames, into the current OpenGL context's framebuffer; each
// twin of render_settings_window makes that context and reads it back.
void draw_settings_picture(host::SettingsWindow& window, PluginSettingsWindow& page);

}  // namespace pictures

#pragma once
// The host's plugin settings window: it owns the Dear ImGui context, hands it
// to the plugin's page, opens a window titled with the page's name and lets the
// page draw inside it. It runs headless; pictures/settings_picture.h draws it
// with OpenGL.
#include <filesystem>
#include <functional>
#include <string>

#include "bakkesmod/plugin/pluginwindow.h"

struct ImGuiContext;

namespace host {

struct Mouse {
    float x = -1000;
    float y = -1000;
    bool down = false;
};

class SettingsWindow {
  public:
    SettingsWindow(int width = 1200, int height = 1240);
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // One frame with the page in it. Returns what Dear ImGui's own text logging
    // captured of the frame: every label, text, value and checkbox state, up to
    // the end of the page's window or of a tooltip shown inside it.
    // `inside` runs in the page's window after the page, in the host's context.
    std::string draw(PluginSettingsWindow& page, Mouse mouse = {},
                     const std::function<void()>& inside = {});

    // One frame with the page, nothing captured: for a renderer to draw.
    void draw_frame(PluginSettingsWindow& page) { frame(page, {}, {}, false); }

    ImGuiContext* context() const { return context_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    void frame(PluginSettingsWindow& page, Mouse mouse, const std::function<void()>& inside,
               bool log);
    int width_;
    int height_;
    ImGuiContext* context_;
    std::string clipboard_;
};

// Finds the page's controls: the centre of the item whose Dear ImGui id is
// `id`, found by moving the mouse down the window at `x`. Returns false when
// no row at `x` answers to it.
bool find_item(SettingsWindow& window, PluginSettingsWindow& page, unsigned id, float x,
               Mouse& found);

// The id Dear ImGui gives `label` in the page's window; `inner`, when given,
// is an id pushed under `label` (the channels of a colour editor: "##X".."##W").
unsigned item_id(SettingsWindow& window, PluginSettingsWindow& page, const char* label,
                 const char* inner = nullptr);

}  // namespace host

#pragma once
#include <cstdint>
#include <string>

#include "bakkesmod/plugin/pluginwindow.h"

// The plugin's side of the host's settings window: the page's name and the
// adoption of the host's Dear ImGui context. The page itself is drawn by the
// derived plugin class.
class SettingsWindowBase : public PluginSettingsWindow {
  public:
    std::string GetPluginName() override;
    void SetImGuiContext(std::uintptr_t context) override;
};

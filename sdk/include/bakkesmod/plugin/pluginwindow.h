#pragma once
#include <cstdint>
#include <string>

#include "exports.h"

// A page in the host's plugin settings window. Slot order: destructor, page
// drawing, name, Dear ImGui context.
class BAKKESMOD_PLUGIN_EXPORT PluginSettingsWindow {
  public:
    virtual ~PluginSettingsWindow() = default;
    virtual void RenderSettings() = 0;
    virtual std::string GetPluginName() = 0;
    // `context` holds the address of the host's ImGuiContext.
    virtual void SetImGuiContext(std::uintptr_t context) = 0;
};

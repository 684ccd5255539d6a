#include "SettingsWindowBase.h"

#include <imgui.h>

std::string SettingsWindowBase::GetPluginName() {
    return "Padtrail";
}

// The plugin never creates a context of its own: it draws into the host's.
void SettingsWindowBase::SetImGuiContext(std::uintptr_t context) {
    ImGui::SetCurrentContext(reinterpret_cast<ImGuiContext*>(context));
}

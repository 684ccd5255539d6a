#include "notices.h"

#include <imgui.h>

namespace padtrail_live {

void Notices::draw(bool overlay) const {
    const std::string text = shown(overlay);
    if (text.empty())
        return;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 window = ImGui::GetIO().DisplaySize;
    const float height = ImGui::GetFontSize() + 2;
    const ImVec2 corner(0, window.y - height);
    list->AddRectFilled(corner, window, IM_COL32(0, 0, 0, 170));
    list->PushClipRect(corner, window);
    list->AddText(ImVec2(3, corner.y + 1), IM_COL32(255, 255, 255, 255), text.c_str());
    list->PopClipRect();
}

}  // namespace padtrail_live

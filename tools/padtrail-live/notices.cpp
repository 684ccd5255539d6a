/*
 * Shortens the current notice from its front until it fits the window, then paints it in white on
 * a translucent black strip along the bottom.
 */
#include "notices.h"

#include <imgui.h>

namespace padtrail_live {

std::string line_end_that_fits(const std::string& text, float width) {
    if (ImGui::CalcTextSize(text.c_str()).x <= width)
        return text;
    // Cut at a character's start: never inside a UTF-8 sequence.
    for (std::size_t from = 1; from < text.size(); ++from) {
        // UTF-8 continuation bytes are 10xxxxxx: in C3 A9 a cut may fall before C3, not before A9.
        if ((static_cast<unsigned char>(text[from]) & 0xC0) == 0x80)
            continue;
        const std::string end = "..." + text.substr(from);
        if (ImGui::CalcTextSize(end.c_str()).x <= width)
            return end;
    }
    // Not even the last character fitted after the dots; they go back unmeasured, and draw's clip
    // rectangle bounds them.
    return "...";
}

void Notices::draw(bool overlay) const {
    // Three pixels stay free at either side: a window 400 wide leaves 394 for the text.
    const std::string text = line_end_that_fits(shown(overlay), ImGui::GetIO().DisplaySize.x - 6);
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

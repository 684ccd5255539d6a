/*
 * Runs a plugin's settings page in a Dear ImGui context of its own, without a display, and
 * captures the text the page shows. The private frame method does the work for every draw: it sets
 * the mouse, opens a window over the whole display, lets the page render, then runs the caller's
 * hook. draw adds text capture through a clipboard that is really a string member. item_id and
 * find_item build on draw, one to compute a control's id inside the window, the other to locate it
 * by hovering.
 */
#include "settings_window.h"

#include <imgui.h>
#include <imgui_internal.h>  // GImGui->HoveredId, for finding controls

#include <vector>

namespace host {

namespace {

// Dear ImGui derives the window's id from the part after ###, so the window stays the same one
// whatever the page's name. The returned pointer is valid only while storage lives unchanged.
const char* window_title(PluginSettingsWindow& page, std::string& storage) {
    storage = page.GetPluginName() + "###PluginSettings";
    return storage.c_str();
}

}  // namespace

SettingsWindow::SettingsWindow(int width, int height) : width_(width), height_(height) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the program
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = 1.0f / 60.0f;
    io.ClipboardUserData = &clipboard_;
    // Appends, so captured text gathers until draw clears it.
    io.SetClipboardTextFn = [](void* user, const char* text) {
        *static_cast<std::string*>(user) += text;
    };
    io.GetClipboardTextFn = [](void* user) { return static_cast<std::string*>(user)->c_str(); };
    // NewFrame needs a built font atlas, with or without a renderer.
    unsigned char* pixels = nullptr;
    int atlas_width = 0, atlas_height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &atlas_width, &atlas_height);
    ImGui::StyleColorsDark();
    // Constructing a window leaves the caller's current context as it was; frame, in contrast,
    // leaves this one current.
    ImGui::SetCurrentContext(previous);
}

SettingsWindow::~SettingsWindow() {
    ImGui::DestroyContext(context_);
}

void SettingsWindow::frame(PluginSettingsWindow& page, Mouse mouse,
                           const std::function<void()>& inside, bool log) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(mouse.x, mouse.y);
    io.MouseDown[0] = mouse.down;
    ImGui::NewFrame();
    if (log)
        ImGui::LogToClipboard();

    std::string title;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin(window_title(page, title), nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    page.SetImGuiContext(reinterpret_cast<std::uintptr_t>(context_));
    page.RenderSettings();
    // The page may have switched contexts, and the hook and End must act on this one.
    ImGui::SetCurrentContext(context_);
    if (inside)
        inside();
    ImGui::End();
    if (log)
        ImGui::LogFinish();
    ImGui::Render();
}

std::string SettingsWindow::draw(PluginSettingsWindow& page, Mouse mouse,
                                 const std::function<void()>& inside) {
    clipboard_.clear();
    frame(page, mouse, inside, true);
    // Dear ImGui ends its logged lines with CR LF on Windows; the text is the
    // same page everywhere.
    std::string text;
    // Only a CR directly before an LF is dropped; a lone CR stays.
    for (std::size_t i = 0; i < clipboard_.size(); ++i)
        if (!(clipboard_[i] == '\r' && i + 1 < clipboard_.size() && clipboard_[i + 1] == '\n'))
            text += clipboard_[i];
    return text;
}

unsigned item_id(SettingsWindow& window, PluginSettingsWindow& page, const char* label,
                 const char* inner) {
    ImGuiID id = 0;
    // Ids are hashed from the window's id stack, so they must be computed while the page's window
    // is open. That costs one full frame.
    window.draw(page, {}, [&] {
        if (inner) {
            ImGui::PushID(label);
            id = ImGui::GetID(inner);
            ImGui::PopID();
        } else {
            id = ImGui::GetID(label);
        }
    });
    return id;
}

// Draws a frame for every second pixel row, mouse button up, and stops at the first row past the
// item. Hovered rows 100 to 118 give y = 109. On failure found is left alone.
bool find_item(SettingsWindow& window, PluginSettingsWindow& page, unsigned id, float x,
               Mouse& found) {
    float first = -1, last = -1;
    for (float y = 0; y < static_cast<float>(window.height()); y += 2) {
        window.draw(page, {x, y, false});
        // draw leaves its context current, and the hovered id holds until the next frame starts.
        const bool hovered = GImGui->HoveredId == id;
        if (hovered && first < 0)
            first = y;
        if (hovered)
            last = y;
        if (!hovered && first >= 0)
            break;
    }
    if (first < 0)
        return false;
    found = {x, (first + last) / 2, false};
    return true;
}

}  // namespace host

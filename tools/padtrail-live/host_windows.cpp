#include "host_windows.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>  // ClosePopupToLevel: Esc closes a colour picker

#include <algorithm>

#include "bakkesmod/plugin/pluginwindow.h"
#include "SettingsTable.h"
#include "key_table.h"
#include "printable.h"

namespace padtrail_live {

namespace {

constexpr float kMargin = 10;

// Clear while the plugin is unloaded: a handle to no variable reads as zeros.
ImU32 swatch(host::ConsoleVariable* variable) {
    const LinearColor c = CVarWrapper(variable, 0).getColorValue();
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 255.0f)); };
    return IM_COL32(byte(c.R), byte(c.G), byte(c.B), byte(c.A));
}

// The longest word shared by every name.
std::string common_prefix(const std::vector<std::string>& names) {
    std::string prefix = names.front();
    for (const std::string& name : names)
        while (!name.starts_with(prefix))
            prefix.pop_back();
    return prefix;
}

// The half of the window the view is not in, between the top and the status
// bar: a window there never covers the view.
ImVec4 free_half(ViewSquare v, float status_height) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float height = std::max(display.y - 2 * kMargin - status_height, 1.0f);
    const float half = display.x / 2;
    const float x = static_cast<float>(v.centre_x) < half ? half + kMargin : kMargin;
    return ImVec4(x, kMargin, std::max(half - 2 * kMargin, 1.0f), height);
}

// The current window, moved and shrunk as needed to lie wholly inside the
// window above the status bar, however it was placed or dragged.
void keep_inside(float status_height) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float bottom = display.y - status_height;
    const ImVec2 size = ImGui::GetWindowSize();
    const ImVec2 fitted(std::min(size.x, std::max(display.x, 1.0f)),
                        std::min(size.y, std::max(bottom, 1.0f)));
    if (fitted.x != size.x || fitted.y != size.y)
        ImGui::SetWindowSize(fitted);
    const ImVec2 at = ImGui::GetWindowPos();
    const ImVec2 inside(std::clamp(at.x, 0.0f, std::max(display.x - fitted.x, 0.0f)),
                        std::clamp(at.y, 0.0f, std::max(bottom - fitted.y, 0.0f)));
    if (inside.x != at.x || inside.y != at.y)
        ImGui::SetWindowPos(inside);
}

}  // namespace

namespace {

// The legend's rows: what each colour setting means in the view.
struct LegendRow {
    const char* label;
    const char* setting;
};
constexpr LegendRow kLegend[] = {
    {"live: newest", "pdt_color_default_start"},
    {"live: oldest", "pdt_color_default_end"},
    {"before the jump: newest", "pdt_color_pre_start"},
    {"before the jump: oldest", "pdt_color_pre_end"},
    {"after the jump: newest", "pdt_color_post_start"},
    {"after the jump: oldest", "pdt_color_post_end"},
    {"the jump", "pdt_color_jump_icon"},
    {"outline", "pdt_color_outer_box"},
};
constexpr bool LegendNamesSettings() {
    for (const LegendRow& row : kLegend)
        if (!IsSetting(row.setting))
            return false;
    return true;
}
static_assert(LegendNamesSettings(), "a row of the legend names a setting that does not exist");

}  // namespace

void HostWindows::set_overlay(bool overlay) {
    if (overlay == overlay_)
        return;
    overlay_ = overlay;
    if (overlay) {
        ordinary_help_ = help_shown_, ordinary_settings_ = settings_shown_;
        ordinary_console_ = console_shown_, ordinary_legend_ = legend_shown_;
        help_shown_ = settings_shown_ = legend_shown_ = false;
        if (console_shown_)
            close_console();
    } else {
        help_shown_ = help_shown_ || ordinary_help_;
        settings_shown_ = settings_shown_ || ordinary_settings_;
        legend_shown_ = legend_shown_ || ordinary_legend_;
        if (ordinary_console_ && !console_shown_)
            toggle_console();
    }
}

void HostWindows::draw(host::Host& host, host::LoadedPlugin* plugin, ImGuiContext* imgui,
                       ViewSquare view, const LiveStatus& status) {
    refresh(status);
    const std::vector<std::string> lines =
        overlay_ ? std::vector<std::string>() : status_lines(host.game, status, view);
    const float status_height = ImGui::GetFrameHeight() * static_cast<float>(lines.size());
    status_height_ = status_height;
    const ImVec4 place = free_half(view, status_height);
    if (settings_shown_)
        draw_settings(plugin, imgui, place);
    if (console_shown_)
        draw_console(host, place);
    if (help_shown_)
        draw_help(place);
    if (legend_shown_)
        draw_legend(host, view, status_height);
    if (!overlay_)
        draw_status(lines, status_height);
    placed_x_ = place.x;
    placed_display_ = ImGui::GetIO().DisplaySize;
}

int HostWindows::follow(const ImVec4& place) const {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const bool moved =
        place.x != placed_x_ || display.x != placed_display_.x || display.y != placed_display_.y;
    return moved ? ImGuiCond_Always : ImGuiCond_Appearing;
}

void HostWindows::toggle_console() {
    if (console_shown_)
        close_console();
    else
        focus_console_ = console_focused_ = console_shown_ = true;
}

void HostWindows::close_console() {
    console_shown_ = focus_console_ = console_focused_ = false;
    console_input_.clear();
    history_position_ = -1;
}

bool HostWindows::close_innermost() {
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        ImGui::ClosePopupToLevel(0, true);
    else if (console_shown_)
        close_console();
    else if (settings_shown_)
        settings_shown_ = false;
    else if (help_shown_)
        help_shown_ = false;
    else if (legend_shown_)
        legend_shown_ = false;
    else
        return false;
    return true;
}

bool HostWindows::typing() const {
    return ImGui::GetIO().WantTextInput || (console_shown_ && console_focused_);
}

// The square spans centre - half to centre - half + size, its far edge
// excluded: it is lost when no column or row of it is in the window.
bool HostWindows::view_lost(ViewSquare v) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    return v.centre_x - v.half + v.size <= 0 || v.centre_y - v.half + v.size <= 0 ||
           static_cast<float>(v.centre_x - v.half) >= display.x ||
           static_cast<float>(v.centre_y - v.half) >= display.y - ImGui::GetFrameHeight();
}

// The plugin's page, drawn by the module into this context, inside a window
// the host opens, as the real host does it. It opens on the half of the
// window the view is not in, goes back there when the view changes sides or
// the window its size, and scrolls sideways for its long texts.
void HostWindows::draw_settings(host::LoadedPlugin* plugin, ImGuiContext* imgui,
                                const ImVec4& place) {
    auto* page = plugin ? dynamic_cast<PluginSettingsWindow*>(plugin->object) : nullptr;
    const ImGuiCond when = follow(place);
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y), when);
    ImGui::SetNextWindowSize(ImVec2(place.z, place.w), when);
    const std::string title =
        (page ? page->GetPluginName() : std::string("Plugins")) + "###PluginSettings";
    const bool open =
        ImGui::Begin(title.c_str(), &settings_shown_, ImGuiWindowFlags_HorizontalScrollbar);
    keep_inside(status_height_);
    if (open) {
        if (page) {
            page->SetImGuiContext(reinterpret_cast<std::uintptr_t>(imgui));
            page->RenderSettings();
            ImGui::SetCurrentContext(imgui);
        } else {
            ImGui::TextUnformatted("The plugin is not loaded.");
        }
    }
    ImGui::End();
}

// The console takes the keyboard when it opens; Tab completes a name, Up and
// Down go through the lines typed before.
void HostWindows::draw_console(host::Host& host, const ImVec4& place) {
    host_ = &host;
    const ImGuiCond when = follow(place);
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y + place.w * 0.45f), when);
    ImGui::SetNextWindowSize(ImVec2(place.z, place.w * 0.55f), when);
    bool shown = true;
    const bool open = ImGui::Begin("Console", &shown);
    keep_inside(status_height_);
    if (!focus_console_)
        console_focused_ = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    if (open) {
        const float input_height = ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("lines", ImVec2(0, -input_height), false,
                          ImGuiWindowFlags_HorizontalScrollbar);
        const auto& lines = host.console.lines();
        const std::size_t first = lines.size() > 500 ? lines.size() - 500 : 0;
        for (std::size_t i = first; i < lines.size(); ++i)
            ImGui::TextUnformatted(messages::printable(lines[i], 300).c_str());
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY())
            ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();

        char buffer[512] = {};
        console_input_.copy(buffer, sizeof buffer - 1);
        auto edit = [](ImGuiInputTextCallbackData* data) {
            auto* self = static_cast<HostWindows*>(data->UserData);
            if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion) {
                self->complete(data);
                return 0;
            }
            auto& past = self->console_history_;
            if (past.empty())
                return 0;
            int& at = self->history_position_;
            if (data->EventKey == ImGuiKey_UpArrow)
                at = at < 0 ? int(past.size()) - 1 : std::max(0, at - 1);
            else if (data->EventKey == ImGuiKey_DownArrow)
                at = at < 0 || at + 1 >= int(past.size()) ? -1 : at + 1;
            data->DeleteChars(0, data->BufTextLen);
            if (at >= 0)
                data->InsertChars(0, past[at].c_str());
            return 0;
        };
        if (focus_console_) {
            ImGui::SetKeyboardFocusHere();
            focus_console_ = false;
        }
        ImGui::SetNextItemWidth(-FLT_MIN);  // to the console's edge, as the log
        const bool entered = ImGui::InputText("##line", buffer, sizeof buffer,
                                              ImGuiInputTextFlags_EnterReturnsTrue |
                                                  ImGuiInputTextFlags_CallbackHistory |
                                                  ImGuiInputTextFlags_CallbackCompletion,
                                              edit, this);
        console_input_ = buffer;
        if (entered) {
            if (!console_input_.empty()) {
                host.console.echo_input(console_input_);
                run_line_(console_input_);
                console_history_.push_back(console_input_);
            }
            history_position_ = -1;
            console_input_.clear();
            ImGui::SetKeyboardFocusHere(-1);
        }
    }
    ImGui::End();
    if (!shown)
        close_console();
}

// Tab: the command's name completed as far as the names that fit agree;
// when several fit, they are listed.
void HostWindows::complete(ImGuiInputTextCallbackData* data) {
    const std::string typed(data->Buf, data->CursorPos);
    if (typed.find_first_of(" \t") != std::string::npos)
        return;  // names only
    std::vector<std::string> fitting;
    for (const std::string& name : host_->console.command_names())
        if (name.starts_with(typed))
            fitting.push_back(name);
    if (fitting.empty())
        return;
    const std::string completed =
        fitting.size() == 1 ? fitting.front() + " " : common_prefix(fitting);
    data->DeleteChars(0, data->CursorPos);
    data->InsertChars(0, completed.c_str());
    if (fitting.size() > 1) {
        std::string list;
        for (const std::string& name : fitting)
            list += (list.empty() ? "" : "  ") + name;
        host_->console.host_message(list);
    }
}

// At the top of the half the view is not in, as wide as that half, its lines
// wrapped to it; it scrolls when the window is too low for them all.
void HostWindows::draw_help(const ImVec4& place) {
    help_seen_ = true;
    const ImGuiStyle& style = ImGui::GetStyle();
    // A scrollbar shows only when the text is taller than the room, and then
    // the window is as tall as the room whatever the wrap: its width is not
    // the text's to lose.
    const float wrap = std::max(place.z - 2 * style.WindowPadding.x, 1.0f);
    const std::string& text = keys_window_text();
    const float text_height = ImGui::CalcTextSize(text.c_str(), nullptr, false, wrap).y;
    const float height = std::min(text_height + ImGui::GetFrameHeight() +
                                      2 * style.WindowPadding.y + style.ItemSpacing.y,
                                  place.w);
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(place.z, height), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Keys", &help_shown_, ImGuiWindowFlags_NoSavedSettings);
    ImGui::PushTextWrapPos(0.0f);
    // Its long lines wrap to the window.
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::End();
}

// What each colour of the view means, from the console variables that set
// them, beside the view. The plugin draws the view; this is the host's key to it.
void HostWindows::draw_legend(host::Host& host, ViewSquare view, float status_height) {
    const ViewSquare v = view;
    const float right = static_cast<float>(v.centre_x + v.half) + kMargin;
    const bool room_right = right + 220 < ImGui::GetIO().DisplaySize.x;
    const float x = room_right ? right : static_cast<float>(v.centre_x - v.half) - kMargin;
    ImGui::SetNextWindowPos(ImVec2(x, static_cast<float>(v.centre_y - v.half)), ImGuiCond_Always,
                            ImVec2(room_right ? 0.0f : 1.0f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Colours", &legend_shown_,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    keep_inside(status_height);
    const float side = ImGui::GetTextLineHeight();
    for (const LegendRow& row : kLegend) {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(at.x + side, at.y + side),
                                                  swatch(host.console.variable(row.setting)));
        ImGui::Dummy(ImVec2(side, side));
        ImGui::SameLine();
        ImGui::TextUnformatted(row.label);
    }
    ImGui::End();
}

}  // namespace padtrail_live

#include "host_windows.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>  // ClosePopupToLevel: Esc closes a colour picker

#include <algorithm>
#include <cfloat>  // FLT_MAX

#include "bakkesmod/plugin/pluginwindow.h"
#include "SettingsTable.h"
#include "printable.h"

namespace padtrail_live {

namespace {

constexpr float kMargin = 10;

ImU32 swatch(host::ConsoleVariable* variable) {
    if (!variable)
        return IM_COL32(0, 0, 0, 0);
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
    const float height = display.y - 2 * kMargin - status_height;
    const float half = display.x / 2;
    const float x = static_cast<float>(v.centre_x) < half ? half + kMargin : kMargin;
    return ImVec4(x, kMargin, half - 2 * kMargin, height);
}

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

void HostWindows::draw(host::Host& host, host::LoadedPlugin* plugin, ImGuiContext* imgui,
                       ViewSquare view, const LiveStatus& status) {
    const float status_height = this->status_height(status, view);
    if (settings_shown_)
        draw_settings(plugin, imgui, view, status_height);
    if (console_shown_)
        draw_console(host, view, status_height);
    if (help_shown_)
        draw_help();
    if (legend_shown_)
        draw_legend(host, view);
    draw_status(host.game, status, view);
}

bool HostWindows::close_innermost() {
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        ImGui::ClosePopupToLevel(0, true);
    else if (console_shown_)
        console_shown_ = false;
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

bool HostWindows::view_lost(ViewSquare v) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    return v.centre_x + v.half < 0 || v.centre_y + v.half < 0 ||
           static_cast<float>(v.centre_x - v.half) >= display.x ||
           static_cast<float>(v.centre_y - v.half) >= display.y - ImGui::GetFrameHeight();
}

// The plugin's page, drawn by the module into this context, inside a window
// the host opens, as the real host does it. It opens on the half of the
// window the view is not in, and scrolls sideways for its long texts.
void HostWindows::draw_settings(host::LoadedPlugin* plugin, ImGuiContext* imgui, ViewSquare view,
                                float status_height) {
    auto* page = plugin ? dynamic_cast<PluginSettingsWindow*>(plugin->object) : nullptr;
    const ImVec4 place = free_half(view, status_height);
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(place.z, place.w), ImGuiCond_Appearing);
    const std::string title =
        (page ? page->GetPluginName() : std::string("Plugins")) + "###PluginSettings";
    if (ImGui::Begin(title.c_str(), &settings_shown_, ImGuiWindowFlags_HorizontalScrollbar)) {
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
void HostWindows::draw_console(host::Host& host, ViewSquare view, float status_height) {
    host_ = &host;
    const ImVec4 place = free_half(view, status_height);
    ImGui::SetNextWindowPos(ImVec2(place.x, place.y + place.w * 0.45f), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(place.z, place.w * 0.55f), ImGuiCond_Appearing);
    const bool open = ImGui::Begin("Console", &console_shown_);
    if (!focus_console_)
        console_focused_ = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    if (open) {
        const float input_height = ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("lines", ImVec2(0, -input_height), false,
                          ImGuiWindowFlags_HorizontalScrollbar);
        const auto& lines = host.console.lines();
        const std::size_t first = lines.size() > 500 ? lines.size() - 500 : 0;
        for (std::size_t i = first; i < lines.size(); ++i)
            ImGui::TextUnformatted(tools::printable(lines[i], 300).c_str());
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
        ImGui::SetNextItemWidth(-1);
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

void HostWindows::draw_help() {
    help_seen_ = true;
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x - 440, 20), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Keys", &help_shown_,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted("Stick: a game controller (left stick, south button jumps),\n"
                           "  else WASD or the arrows (Space jumps), or drag the mouse in the\n"
                           "  view (right button jumps)\n"
                           "F1  this help\n"
                           "F2  the plugin's settings window\n"
                           "F6  the console (help lists its commands, Tab completes)\n"
                           "F11 what each colour of the view means\n"
                           "F10 bring the view back into the window\n"
                           "F3  game state: training, offline, online, menu\n"
                           "F4  match running or ended\n"
                           "F7  local car present or not\n"
                           "F8  cars the input event fires for (0 to 4)\n"
                           "P   pause; .  one tick while paused\n"
                           "F5  reload the module from disk\n"
                           "F9  start or stop recording a session script\n"
                           "Esc close what is open, innermost first; quit when nothing is");
    ImGui::End();
}

// What each colour of the view means, from the console variables that set
// them, beside the view. The plugin draws the view; this is the host's key to it.
void HostWindows::draw_legend(host::Host& host, ViewSquare view) {
    const ViewSquare v = view;
    const float right = static_cast<float>(v.centre_x + v.half) + kMargin;
    const bool room_right = right + 220 < ImGui::GetIO().DisplaySize.x;
    const float x = room_right ? right : static_cast<float>(v.centre_x - v.half) - kMargin;
    ImGui::SetNextWindowPos(ImVec2(x, static_cast<float>(v.centre_y - v.half)), ImGuiCond_Always,
                            ImVec2(room_right ? 0.0f : 1.0f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.85f);
    ImGui::Begin("Colours", &legend_shown_,
                 ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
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

float HostWindows::status_height(const LiveStatus& status, ViewSquare view) const {
    return ImGui::GetFrameHeight() * (status_notice(status, view).empty() ? 1.0f : 2.0f);
}

// What needs the player's attention, on a line of its own.
std::string HostWindows::status_notice(const LiveStatus& now, ViewSquare view) const {
    std::string notice;
    auto add = [&](const std::string& text) { notice += (notice.empty() ? "" : " | ") + text; };
    if (now.paused)
        add("paused");
    if (!now.plugin_loaded)
        add(now.load_failure.empty() ? "plugin unloaded"
                                     : "the plugin could not load: F5 tries again");
    if (view_lost(view))
        add("the view is outside the window: F10 brings it back");
    return notice;
}

// The counters change every frame; shown a few times a second they are
// readable, and a window at rest draws nothing new.
void HostWindows::draw_status(host::Game& game, const LiveStatus& status, ViewSquare view) {
    const ImGuiIO& io = ImGui::GetIO();
    const Clock::time_point now = Clock::now();
    // A jump shows at once and stays until the next refresh, however short.
    const bool new_jump = status.stick.jump && !shown_stick_.jump;
    if (now >= next_status_ || new_jump) {
        next_status_ = now + std::chrono::milliseconds(250);
        shown_ticks_ = status.ticks;
        shown_frame_ms_ = status.frame_ms;
        shown_stick_ = status.stick;
    }
    const float height = status_height(status, view);
    ImGui::SetNextWindowPos(ImVec2(0, io.DisplaySize.y - height));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, height));
    ImGui::SetNextWindowBgAlpha(0.75f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(8, 3));
    ImGui::Begin("##status", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::TextUnformatted(status_line(game, status).c_str());
    const std::string notice = status_notice(status, view);
    if (!notice.empty())
        ImGui::TextUnformatted(notice.c_str());
    ImGui::End();
    ImGui::PopStyleVar();
}

std::string HostWindows::status_line(host::Game& game, const LiveStatus& now) const {
    const bool ended = game.online_game().GetbMatchEnded() != 0 ||
                       game.game_event_as_server().GetbMatchEnded() != 0;
    std::string device = now.device;
    if (device.size() > 32)
        device = device.substr(0, 29) + "...";
    return fmt::format(
        "{}{} | match {} | {} | cars {} | {} | stick {:+.2f} {:+.2f}{} | tick {} | "
        "recording {} | {:.1f} ms",
        help_seen_ ? "" : "F1 keys | ", mode_name(game.mode), ended ? "ended" : "running",
        game.local_car_present ? "local car" : "no local car", game.car_count, device,
        shown_stick_.steer, shown_stick_.pitch, shown_stick_.jump ? " jump" : "     ", shown_ticks_,
        now.recording ? "on" : "off", shown_frame_ms_);
}

float HostWindows::widest_status() const {
    const std::string widest = fmt::format(
        "F1 keys | training | match running | no local car | cars 4 | {} | stick -1.00 -1.00 "
        "jump | tick 99999999 | recording off | 999.9 ms",
        std::string(32, 'n'));
    const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, widest.c_str()).x + 16;
}

}  // namespace padtrail_live

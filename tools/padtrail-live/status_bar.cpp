// The status bar of padtrail-live's window: what the program is doing, in
// fields a few characters long, wrapped to the window's width, the notices
// that need the player's attention on lines of their own.
#include <fmt/format.h>
#include <imgui.h>

#include "host_windows.h"
#include "printable.h"

namespace padtrail_live {

namespace {

// `fields` in lines no wider than `width`, " | " between the fields of a line.
std::vector<std::string> wrap_fields(const std::vector<std::string>& fields, float width) {
    std::vector<std::string> lines;
    for (const std::string& field : fields) {
        if (!lines.empty()) {
            const std::string longer = lines.back() + " | " + field;
            if (ImGui::CalcTextSize(longer.c_str()).x <= width) {
                lines.back() = longer;
                continue;
            }
        }
        lines.push_back(field);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& field : fields)
        line += (line.empty() ? "" : " | ") + field;
    return line;
}

constexpr float kPaddingX = 8;

}  // namespace

// Why the module did not load, short: what the loader said after the
// module's path ("cannot load the plugin: PATH: REASON"), cut at a
// character's boundary to fit the status bar.
std::string load_reason(const std::string& failure) {
    const std::string lead = "cannot load the plugin: ";
    std::string reason = failure.starts_with(lead) ? failure.substr(lead.size()) : failure;
    // The path names a file of the system's: its last ": " ends it.
    const std::size_t path_end = reason.find(": ");
    if (path_end != std::string::npos)
        reason = reason.substr(path_end + 2);
    return reason.size() > 60 ? messages::character_prefix(reason, 57) + "..." : reason;
}

std::string report_rate_text(int per_second) {
    return per_second > 0 ? fmt::format("{} Hz", per_second) : "at rest";
}

// What needs the player's attention, on a line of its own.
std::vector<std::string> HostWindows::notice_fields(const LiveStatus& now, ViewSquare view) const {
    std::vector<std::string> notice;
    if (now.paused)
        notice.push_back("paused");
    if (!now.plugin_loaded)
        notice.push_back(now.load_failure.empty()
                             ? "plugin unloaded"
                             : "the plugin could not load: " + load_reason(now.load_failure) +
                                   "; F5 tries again");
    if (view_lost(view))
        notice.push_back("the view is outside the window: F10 brings it back");
    return notice;
}

std::string HostWindows::status_notice(const LiveStatus& now, ViewSquare view) const {
    return joined(notice_fields(now, view));
}

// The status line, then the notices, each in as many lines as the width needs.
std::vector<std::string> HostWindows::status_lines(host::Game& game, const LiveStatus& status,
                                                   ViewSquare view) const {
    const float width = ImGui::GetIO().DisplaySize.x - 2 * kPaddingX;
    std::vector<std::string> lines = wrap_fields(status_fields(game, status), width);
    for (std::string& line : wrap_fields(notice_fields(status, view), width))
        lines.push_back(std::move(line));
    return lines;
}

// The stick shows every frame it changes: it is what the player watches. The
// counters change every frame; shown a few times a second they are readable,
// and a window at rest draws nothing new. A jump shows at once and stays
// until the counters' next refresh, however short it was.
void HostWindows::refresh(const LiveStatus& status) {
    const Clock::time_point now = Clock::now();
    shown_stick_.steer = status.stick.steer;
    shown_stick_.pitch = status.stick.pitch;
    const bool new_jump = status.stick.jump && !shown_stick_.jump;
    if (now >= next_status_ || new_jump) {
        next_status_ = now + std::chrono::milliseconds(250);
        shown_ticks_ = status.ticks;
        shown_rate_ = status.report_rate;
        shown_frame_ms_ = status.frame_ms;
        shown_stick_.jump = status.stick.jump;
    }
}

void HostWindows::draw_status(const std::vector<std::string>& lines, float height) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, io.DisplaySize.y - height));
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, height));
    ImGui::SetNextWindowBgAlpha(0.75f);
    // Its height is a frame's for each line: its text sits as a frame's does.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(kPaddingX, ImGui::GetStyle().FramePadding.y));
    ImGui::Begin("##status", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
    for (const std::string& line : lines)
        ImGui::TextUnformatted(line.c_str());
    ImGui::End();
    ImGui::PopStyleVar();
}

std::vector<std::string> HostWindows::status_fields(host::Game& game, const LiveStatus& now) const {
    const bool ended = game.online_game().GetbMatchEnded() != 0 ||
                       game.game_event_as_server().GetbMatchEnded() != 0;
    std::string device = now.device;
    if (device.size() > 32)
        device = messages::character_prefix(device, 29) + "...";
    std::vector<std::string> fields;
    if (!help_seen_)
        fields.push_back("F1 keys");
    fields.push_back(mode_name(game.mode));
    fields.push_back(fmt::format("match {}", ended ? "ended" : "running"));
    fields.push_back(game.local_car_present ? "local car" : "no local car");
    fields.push_back(fmt::format("cars {}", game.car_count));
    fields.push_back(device);
    if (shown_rate_)
        fields.push_back(report_rate_text(*shown_rate_));
    fields.push_back(fmt::format("stick {:+.2f} {:+.2f}{}", shown_stick_.steer, shown_stick_.pitch,
                                 shown_stick_.jump ? " jump" : "     "));
    fields.push_back(fmt::format("tick {}", shown_ticks_));
    fields.push_back(fmt::format("recording {}", !now.recording        ? "off"
                                                 : now.recording_asked ? "--record"
                                                                       : "on"));
    // Before the first frame is timed there is no frame time to show.
    fields.push_back(shown_frame_ms_ > 0 ? fmt::format("{:.1f} ms", shown_frame_ms_) : "-- ms");
    if (!now.page.empty())
        fields.push_back("page " + now.page);
    return fields;
}

std::string HostWindows::status_line(host::Game& game, const LiveStatus& now) const {
    return joined(status_fields(game, now));
}

}  // namespace padtrail_live

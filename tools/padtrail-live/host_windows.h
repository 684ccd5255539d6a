#pragma once
// The host's windows in padtrail-live, over the plugin's view: the plugin's
// settings window, the console, the keys, the colour legend and the status
// bar (status_bar.cpp). Drawn each frame into the program's Dear ImGui context.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "input_devices.h"
#include "plugin_host.h"

namespace padtrail_live {

// What the status bar tells of the program at a moment.
struct LiveStatus {
    bool paused = false;
    std::string device;  // "replay" while a script plays
    // The reports a second of the controller that drives (0: its stick at
    // rest); none when no controller does.
    std::optional<int> report_rate;
    std::int64_t ticks = 0;
    Stick stick;          // at the last tick
    double frame_ms = 0;  // 0: none timed yet
    bool recording = false;
    bool recording_asked = false;  // the recording is --record's, for the whole session
    bool plugin_loaded = false;
    std::string load_failure;  // why the module last failed to load
    std::string page;          // the browser source's address, with --serve
};

// A controller's reports a second as the status bar and --stats say them:
// "250 Hz", or "at rest" while its stick sends nothing.
std::string report_rate_text(int per_second);
// Why the module did not load, as the status bar says it: short, without its
// path.
std::string load_reason(const std::string& failure);

class HostWindows {
  public:
    // `run_line` runs a line typed in the console, as the program runs any.
    explicit HostWindows(std::function<void(const std::string&)> run_line)
        : run_line_(std::move(run_line)) {}

    void draw(host::Host& host, host::LoadedPlugin* plugin, ImGuiContext* imgui, ViewSquare view,
              const LiveStatus& status);
    // The overlay: no status bar, and none of what was open in the ordinary
    // window, which comes back with it; F1, F2, F6 and F11 open theirs there
    // too, beside the view.
    void set_overlay(bool overlay);
    // Whether a window is open: the overlay grows to hold it.
    bool any_open() const {
        return help_shown_ || settings_shown_ || console_shown_ || legend_shown_;
    }

    void toggle_help() { help_shown_ = !help_shown_; }
    void toggle_settings() { settings_shown_ = !settings_shown_; }
    void show_settings(bool shown) { settings_shown_ = shown; }
    void toggle_legend() { legend_shown_ = !legend_shown_; }
    void show_legend(bool shown) { legend_shown_ = shown; }
    // Typing goes to the console from the moment it opens; a line left
    // unsent when it closes is gone.
    void toggle_console();
    // Esc: closes what is open, innermost first: a popup (a colour picker),
    // the console, the settings window, the keys, the colour legend. False
    // when nothing was open.
    bool close_innermost();
    // Keys go to a text field: Dear ImGui says so a frame late, and the
    // console has the keyboard from the moment it opens.
    bool typing() const;

    // The status bar's line: the counters as last shown, the rest as `now`
    // says; and its notices, on a line of their own.
    std::string status_line(host::Game& game, const LiveStatus& now) const;
    std::string status_notice(const LiveStatus& now, ViewSquare view) const;
    // Both, the fields " | " apart, in as many lines as the window's width
    // inside the bar's padding needs: Dear ImGui's frame must have begun.
    std::vector<std::string> status_lines(host::Game& game, const LiveStatus& status,
                                          ViewSquare view) const;
    // The counters show their values of the next frame at once (a screenshot
    // shows those of its moment).
    void refresh_status() { next_status_ = {}; }
    // Whether the keys have been looked at (F1), so the status bar no longer
    // says "F1 keys"; kept between sessions.
    bool keys_seen() const { return help_seen_; }
    void set_keys_seen(bool seen) { help_seen_ = seen; }
    // Whether none of the view is inside the window (above the status bar).
    static bool view_lost(ViewSquare view);

  private:
    using Clock = std::chrono::steady_clock;

    void draw_settings(host::LoadedPlugin* plugin, ImGuiContext* imgui, const ImVec4& place);
    void draw_console(host::Host& host, const ImVec4& place);
    void close_console();
    void complete(ImGuiInputTextCallbackData* data);
    void draw_help(const ImVec4& place);
    void draw_legend(host::Host& host, ViewSquare view, float status_height);
    void draw_status(const std::vector<std::string>& lines, float height);
    void refresh(const LiveStatus& status);
    // The windows go back beside the view (ImGuiCond_Always) when the place
    // they were put in last has changed; otherwise they stay where the player
    // put them.
    int follow(const ImVec4& place) const;
    std::vector<std::string> status_fields(host::Game& game, const LiveStatus& now) const;
    std::vector<std::string> notice_fields(const LiveStatus& now, ViewSquare view) const;

    std::function<void(const std::string&)> run_line_;
    host::Host* host_ = nullptr;  // for the console's completion, while it draws
    bool overlay_ = false;
    // What was open in the ordinary window when the overlay came.
    bool ordinary_help_ = false, ordinary_settings_ = false, ordinary_console_ = false,
         ordinary_legend_ = false;
    // Where the windows beside the view were last placed: when the view
    // changes sides or the window its size, they follow.
    float placed_x_ = -1;
    ImVec2 placed_display_{-1, -1};
    float status_height_ = 0;
    bool settings_shown_ = false;
    bool console_shown_ = false;
    bool focus_console_ = false;    // the console's line takes the keyboard next frame
    bool console_focused_ = false;  // the console's window has the keyboard
    bool help_shown_ = false;
    bool help_seen_ = false;  // until then the status bar says "F1 keys"
    bool legend_shown_ = false;
    Stick shown_stick_;
    Clock::time_point next_status_{};
    std::int64_t shown_ticks_ = 0;
    std::optional<int> shown_rate_;
    double shown_frame_ms_ = 0;
    std::string console_input_;
    std::vector<std::string> console_history_;
    int history_position_ = -1;
};

}  // namespace padtrail_live

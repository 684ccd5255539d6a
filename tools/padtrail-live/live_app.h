#pragma once
// padtrail-live: the plugin module in the simulated host, shown live in a
// window. One loop per display frame: SDL events, the input ticks real time
// asks for (fixed 120 a second), the plugin's frame on Dear ImGui's background
// draw list, the host's windows (settings, console, help, status bar), render,
// swap, and a sleep until the next frame is due.
#include <SDL.h>

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input_devices.h"
#include "live_options.h"
#include "output_file.h"
#include "plugin_host.h"
#include "scratch_folder.h"
#include "session_recorder.h"
#include "session_script.h"

struct ImGuiContext;
struct ImGuiInputTextCallbackData;
struct ImVec4;

namespace padtrail_live {

class LiveApp {
  public:
    LiveApp(Options options, std::ostream& out, std::ostream& err);
    ~LiveApp();
    LiveApp(const LiveApp&) = delete;
    LiveApp& operator=(const LiveApp&) = delete;

    // The window, OpenGL, Dear ImGui and the plugin. 0, or the exit status
    // with the reason on err.
    int open();
    // One display frame. `ticks`: run exactly this many input ticks first,
    // instead of what real time asks for (tests). False once the window is
    // closed, the screenshot is written, or something failed.
    bool frame(std::optional<int> ticks = std::nullopt);
    // Unloads the plugin (its last cfg write) and closes every output.
    int close();

    // The whole program: open, frames until closed, close.
    int run();

    // For tests and the status bar.
    host::Host& host() { return *host_; }
    host::LoadedPlugin* plugin() { return plugin_; }
    const host::Frame& last_frame() const { return last_frame_; }
    std::int64_t ticks() const { return ticks_; }
    SDL_Window* window() const { return window_; }
    void show_settings(bool shown) { settings_shown_ = shown; }
    // The status bar's text, its notices on a line of their own.
    std::string status() const { return status_line() + "\n" + status_notice(); }
    // Display frames whose picture was the same as the one before, and so
    // not drawn again.
    std::int64_t skipped_frames() const { return skipped_frames_; }

  private:
    bool load_plugin();
    void unload_plugin();
    void remove_module_copy();
    void run_console_line(const std::string& line);
    void handle(const SDL_Event& event);
    void key(SDL_Keycode key);
    void run_tick(const Stick& stick);
    void run_ticks(int count);
    void replay_step();
    // The game state and every setting, as a recording starts with them.
    void record_state();
    void draw_windows();
    void draw_settings();
    void draw_console();
    void complete(ImGuiInputTextCallbackData* data);
    void draw_help();
    void draw_legend();
    void draw_status();
    std::string status_line() const;
    std::string status_notice() const;
    float status_height() const;
    float widest_status() const;
    ImVec4 free_half() const;
    bool view_lost() const;
    bool replaying() const;
    bool typing() const;
    void close_innermost();
    void bring_view_back();
    bool same_picture_as_last();
    void toggle_recording();
    bool write_screenshot();
    void pace();
    ViewSquare view() const;

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<host::Host> host_;
    host::LoadedPlugin* plugin_ = nullptr;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    bool sdl_ready_ = false;
    bool backends_ready_ = false;
    InputDevices devices_;
    SessionRecorder recorder_;
    tools::OutputFile trace_;
    tools::OutputFile screenshot_;
    tools::ScratchFolder replay_data_;  // --replay without --data
    std::vector<std::string> failures_;
    std::filesystem::path module_copy_;  // the private copy loaded, while it stands
    std::string load_failure_;           // why the module last failed to load
    bool running_console_line_ = false;

    // Fixed-step time: ticks run as real time asks, a few at most per frame.
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_time_{};
    double tick_debt_ = 0;
    std::int64_t ticks_ = 0;
    std::int64_t frames_ = 0;
    bool paused_ = false;
    bool step_once_ = false;
    bool quit_ = false;
    Clock::time_point next_frame_{};
    bool vsync_ = false;

    // --replay
    std::vector<padtrail_host::Directive> replay_;
    std::size_t replay_next_ = 0;
    int replay_ticks_left_ = 0;
    double replay_wait_left_ = 0;

    // Host windows.
    bool settings_shown_ = false;
    bool console_shown_ = false;
    bool focus_console_ = false;    // the console's line takes the keyboard next frame
    bool console_focused_ = false;  // the console's window has the keyboard
    bool help_shown_ = false;
    bool help_seen_ = false;  // until then the status bar says "F1 keys"
    bool legend_shown_ = false;
    Stick last_stick_;   // at the last tick
    Stick shown_stick_;  // in the status bar
    Clock::time_point next_status_{};
    std::int64_t shown_ticks_ = 0;
    double shown_frame_ms_ = 0;
    // What the last drawn picture was made of: the next one is drawn only
    // when it differs.
    std::uint64_t last_picture_ = 0;
    bool redraw_ = true;
    std::int64_t skipped_frames_ = 0;
    std::string console_input_;
    std::vector<std::string> console_history_;
    int history_position_ = -1;
    host::Frame last_frame_;
    double frame_ms_ = 0;

    // --stats: CPU time of the plugin's drawing (its frame and the shapes on
    // the draw list) and of Dear ImGui's windows and rendering.
    double plugin_cpu_seconds_ = 0;
    double render_cpu_seconds_ = 0;
    std::int64_t drawn_frames_ = 0;
    std::clock_t cpu_start_ = 0;
    Clock::time_point wall_start_{};
};

// The program: parses `args` and runs the window. Exit status: 0, 2 bad
// arguments, 1 any other failure.
int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err);

}  // namespace padtrail_live

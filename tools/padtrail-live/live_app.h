#pragma once
// padtrail-live: the plugin module in the simulated host, shown live in a
// window. One loop per display frame: SDL events, the input ticks real time
// asks for (fixed 120 a second), the plugin's frame on Dear ImGui's background
// draw list, the host's windows (settings, console, help, status bar), render,
// swap, and a sleep until the next frame is due. As the overlay, the window is
// the view alone (live_overlay.cpp).
#include <SDL.h>

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame_stats.h"
#include "host_windows.h"
#include "input_devices.h"
#include "browser_source.h"
#include "live_options.h"
#include "live_state.h"
#include "live_window.h"
#include "output_file.h"
#include "plugin_host.h"
#include "player.h"
#include "plugin_reload.h"
#include "scratch_folder.h"
#include "session_writer.h"
#include "tick_clock.h"

namespace padtrail_live {

// The room the overlay gives a host window beside the view, at the least.
inline constexpr Vector2 kOverlayRoom{440, 480};

// How long the overlay shows what was done, and waits for a second Esc.
inline constexpr std::chrono::seconds kNoticeTime{2};

class LiveApp : private script::Stage {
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
    host::LoadedPlugin* plugin() { return plugin_.plugin(); }
    const host::Frame& last_frame() const { return last_frame_; }
    std::int64_t ticks() const { return ticks_; }
    // When the last input tick read the devices, and when the last drawn
    // frame was handed to the display: what the delay benchmark times.
    std::chrono::steady_clock::time_point last_tick_at() const { return ticked_at_; }
    std::chrono::steady_clock::time_point last_swap_at() const { return swapped_at_; }
    SDL_Window* window() const { return window_.sdl(); }
    // With --serve: the browser source, and the region of the screen its page shows.
    const BrowserSource* browser_source() const { return browser_.get(); }
    pictures::Crop page_region() const;
    static pictures::Crop page_region(ViewSquare view);
    void show_settings(bool shown) { windows_.show_settings(shown); }
    bool overlay() const { return overlay_; }
    // The short line the overlay shows for a while (what F9, F12, F5 did, an
    // error, how to quit); empty when none shows.
    std::string overlay_notice() const;
    // The status bar's text, its notices on a line of their own.
    std::string status() const {
        const LiveStatus now = live_status();
        return windows_.status_line(host_->game, now) + "\n" + windows_.status_notice(now, view());
    }
    // Display frames whose picture was the same as the one before, and so
    // not drawn again.
    std::int64_t skipped_frames() const { return stats_.skipped; }

  private:
    bool open_outputs();
    // Plays `d` and records it when it was played.
    void play(const script::Directive& d);
    // What the script's player leaves to this program.
    bool ticked(const script::Directive& d, int index) override;
    bool frame(const script::Directive& d) override;
    bool load() override;
    void unload() override;
    void input_tick();
    void run_console_line(const std::string& line);
    // The game state and every setting, as a recording starts with them.
    void record_state();
    // Loads the module, which learns the screen's size; false as plugin_ says.
    bool load_module();
    void reload_plugin();
    // F9: starts or stops a numbered recording; --record's goes on to the end.
    void toggle_recording();
    bool recording_asked() const {
        return recorder_.recording() && options_.record && recorder_.path() == *options_.record;
    }
    pictures::Image screenshot() const;
    bool write_screenshot();
    bool write_screenshot_file();
    LiveStatus live_status() const;
    ViewSquare view() const;

    // The overlay (live_overlay.cpp).
    void set_overlay(bool overlay);
    // The window made the overlay, whether it opened as one or became one:
    // the view alone at its size, where the overlay was last.
    void show_overlay();
    // Follows the player's resizing (the view's size) and `pdt_size` (the
    // window's), once a frame.
    void fit_overlay();
    // Dragging moves the window, the wheel sizes the view.
    bool handle_overlay(const SDL_Event& event);
    // Writes what is kept of the window when it changed; the console says
    // why when it cannot.
    bool keep_state();
    void remember_overlay_place();
    void remember_window_place();
    Vector2 overlay_window_size() const;
    std::filesystem::path state_path() const;

    // Keys and events (live_keys.cpp).
    void handle(const SDL_Event& event);
    void key(SDL_Keycode key);
    void bring_view_back();

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<host::Host> host_;
    std::unique_ptr<BrowserSource> browser_;
    PluginReload plugin_{options_.plugin};
    LiveWindow window_;
    HostWindows windows_{[this](const std::string& line) { run_console_line(line); }};
    InputDevices devices_;
    TickClock clock_;
    Replay replay_;
    script::SessionWriter recorder_;
    outputs::OutputFile trace_;
    outputs::OutputFile screenshot_;
    outputs::ScratchFolder replay_data_;  // --replay without --data
    std::vector<std::string> failures_;
    bool screenshot_asked_ = false;  // F12, for the next frame drawn

    LiveState state_;        // what is kept of the window
    LiveState saved_state_;  // as the file holds it
    bool overlay_ = false;
    Vector2 normal_size_;  // the ordinary window's, to go back to
    // Centred, as it would have opened, when it opened as the overlay.
    Vector2 normal_position_{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
    Vector2 overlay_asked_;  // the size the overlay was last given
    Vector2 told_screen_;    // the screen the plugin was told of at its last load
    bool moving_window_ = false;
    Vector2 grab_pointer_;  // where the drag began, on the screen
    Vector2 grab_window_;
    bool running_console_line_ = false;
    bool quit_ = false;
    // What the program just did, in the console and, for a while, on the overlay.
    void say(const std::string& text);
    void notice(const std::string& text);
    void draw_notice();

    using Clock = std::chrono::steady_clock;
    std::string notice_;
    Clock::time_point notice_until_{};
    Clock::time_point quit_armed_until_{};  // Esc in the overlay, then Esc again before this
    std::int64_t ticks_ = 0;
    Clock::time_point ticked_at_{};
    Clock::time_point swapped_at_{};
    Stick last_stick_;  // at the last tick
    host::Frame last_frame_;
    double frame_ms_ = 0;
    FrameStats stats_;  // the frames, and what they cost for --stats
};

// The program: parses `args` and runs the window. Exit status: 0, 2 bad
// arguments, 1 any other failure.
int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err);

}  // namespace padtrail_live

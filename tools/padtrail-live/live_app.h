#pragma once
// padtrail-live: the plugin module in the simulated host, shown live in a
// window. One loop per display frame: SDL events, the input ticks real time
// asks for (fixed 120 a second), the plugin's frame on Dear ImGui's background
// draw list, the host's windows (settings, console, help, status bar), render,
// swap, and a sleep until the next frame is due. Its parts: what is played
// into the host (live_player.h), the overlay (overlay_mode.h), what is kept of
// the window (kept_window.h), the outputs (live_outputs.h), the devices
// (devices/), the host's windows (host_windows.h); the keys are here
// (live_keys.cpp).
#include <SDL.h>

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser_source.h"
#include "frame_stats.h"
#include "host_windows.h"
#include "input_devices.h"
#include "kept_window.h"
#include "live_options.h"
#include "live_outputs.h"
#include "live_player.h"
#include "live_window.h"
#include "notices.h"
#include "overlay_mode.h"
#include "scratch_folder.h"
#include "tick_clock.h"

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
    host::Host& host() { return player_.host(); }
    host::LoadedPlugin* plugin() { return player_.plugin(); }
    const host::Frame& last_frame() const { return last_frame_; }
    std::int64_t ticks() const { return player_.ticks(); }
    // When the last input tick read the devices, when one last read the
    // stick moved, and when the last drawn frame was handed to the display:
    // what the delay benchmark times.
    std::chrono::steady_clock::time_point last_tick_at() const { return player_.ticked_at(); }
    std::chrono::steady_clock::time_point stick_changed_at() const {
        return player_.stick_changed_at();
    }
    std::chrono::steady_clock::time_point last_swap_at() const { return swapped_at_; }
    // When SDL read the devices the last input tick holds: between the two.
    std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>
    last_reading() const {
        return reading_;
    }
    SDL_Window* window() const { return window_.sdl(); }
    // With --serve: the browser source, and the region of the screen its page shows.
    const BrowserSource* browser_source() const { return browser_.get(); }
    pictures::Crop page_region() const;
    static pictures::Crop page_region(ViewSquare view);
    void show_settings(bool shown) { windows_.show_settings(shown); }
    bool overlay() const { return overlay_.on(); }
    // The short line the overlay shows for a while (what F9, F12, F5 did, an
    // error, how to quit); empty when none shows.
    std::string overlay_notice() const { return notices_.shown(overlay_.on()); }
    // The status bar's text, its notices on a line of their own.
    std::string status() const {
        const LiveStatus now = live_status();
        return windows_.status_line(player_.host().game, now) + "\n" +
               windows_.status_notice(now, player_.view());
    }
    // Display frames whose picture was the same as the one before, and so
    // not drawn again.
    std::int64_t skipped_frames() const { return stats_.skipped; }

  private:
    using Clock = std::chrono::steady_clock;
    // Opens the window as it was left, or as the options ask.
    int open_window();
    // The events since the last pass; false once the window is to close.
    bool take_events();
    enum class Pass { closed, ticked, drawn };
    Pass live_pass();
    void run_ticks(int due);
    bool draw(Clock::time_point started, bool paced);
    bool show(Clock::time_point started, double thread_before, double thread_painted, bool paced);
    // Writes what is kept of the window when it changed; the console says
    // why when it cannot.
    bool keep_state();
    pictures::Image screenshot() const;
    LiveStatus live_status() const;
    // What the program just did, in the console and, for a while, on the overlay.
    void say(const std::string& text);

    // Keys and events (live_keys.cpp).
    void handle(const SDL_Event& event);
    void key(SDL_Keycode key);
    void bring_view_back();

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    LivePlayer player_;
    std::unique_ptr<BrowserSource> browser_;
    LiveWindow window_;
    HostWindows windows_{[this](const std::string& line) { player_.run_console_line(line); }};
    InputDevices devices_;
    KeptWindow kept_;
    OverlayMode overlay_{window_, windows_, kept_, player_, [this] { keep_state(); }};
    LiveOutputs outputs_;
    Notices notices_;
    TickClock clock_;
    outputs::ScratchFolder replay_data_;  // --replay without --data
    bool screenshot_asked_ = false;       // F12, for the next frame drawn
    bool quit_ = false;
    int fps_ = kMostFpsByDefault;
    std::pair<Clock::time_point, Clock::time_point> events_taken_{}, reading_{};
    Clock::time_point swapped_at_{};
    host::Frame last_frame_;
    double frame_ms_ = 0;
    FrameStats stats_;  // the frames, and what they cost for --stats
};

// The program: parses `args` and runs the window. Exit status: 0, 2 bad
// arguments, 1 any other failure.
int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err);

}  // namespace padtrail_live

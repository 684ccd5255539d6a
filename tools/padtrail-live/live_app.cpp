#include "live_app.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <algorithm>
#include <ostream>
#include <thread>

#include "controller_list.h"
#include "exit_status.h"
#include "window_place.h"
#include "atomic_file.h"
#include "cpu_time.h"
#include "drawlist_sink.h"
#include "frame_stats.h"
#include "numbered_file.h"
#include "overlay.h"
#include "pre_run_check.h"
#include "SettingsTable.h"
#include "printable.h"

namespace padtrail_live {

namespace fs = std::filesystem;
using script::Directive;

// ============================================================================
// Index
//   Opening and closing: the outputs, the window, the plugin
//   One frame: events, ticks, drawing, pacing
//   (playing: live_player.cpp; keys: live_keys.cpp; the host's windows:
//   host_windows.cpp; the overlay: overlay_mode.cpp; the page's region and
//   the screenshot: live_pictures.cpp)
// ============================================================================

LiveApp::LiveApp(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err),
      player_(options_.plugin, options_.record, [this](const std::string& text) { say(text); }) {}

LiveApp::~LiveApp() {
    close();
}

// ============================================================================
// Opening and closing
// ============================================================================

int LiveApp::open() {
    if (options_.replay) {
        std::vector<Directive> directives;
        std::string message;
        if (!script::load_script(*options_.replay, directives, message)) {
            err_ << (message.starts_with("cannot read") ? "padtrail-live: " : "") << message
                 << "\n";
            return command_line::kExitUsage;
        }
        player_.replay(std::move(directives));
        if (!options_.data) {
            if (!replay_data_.create("padtrail-live-replay", message)) {
                err_ << "padtrail-live: no data folder for the replay: " << message << "\n";
                return command_line::kExitFailure;
            }
            options_.data = replay_data_.path();
        }
    }
    // One rule for every output, checked and claimed before a window opens.
    if (!outputs_.claim(options_, *options_.data / kLiveStateFile, err_))
        return command_line::kExitUsage;
    std::string error;
    // Its header follows once the plugin knows its screen.
    if (!player_.start_recording(error)) {
        err_ << "padtrail-live: --record: cannot write "
             << messages::printable(options_.record->string()) << ": " << error << "\n";
        return command_line::kExitUsage;
    }
    if (!command_line::host_inputs_usable("padtrail-live", options_.plugin, *options_.data, err_))
        return command_line::kExitFailure;
    if (options_.serve) {
        browser_ = std::make_unique<BrowserSource>();
        if (!browser_->start(*options_.serve, error)) {
            err_ << "padtrail-live: --serve: " << error << "\n";
            return command_line::kExitUsage;
        }
        out_ << "padtrail-live: the browser source is at " << browser_->url() << std::endl;
    }
    if (const int status = open_window())
        return status;
    if (!player_.load_module()) {
        err_ << "padtrail-live: " << player_.load_failure() << "\n";
        return command_line::kExitFailure;
    }
    player_.begin_recording();
    windows_.show_settings(options_.settings_window);
    windows_.show_legend(options_.legend);
    const Clock::time_point now = Clock::now();
    clock_.start(now);
    window_.start_pacing();
    stats_.wall_start = now;
    stats_.cpu_start = process_cpu_seconds();
    return 0;
}

int LiveApp::open_window() {
    kept_.load(*options_.data, err_);
    // A run that ends by itself, after its screenshot, is a script's: the
    // next plain start is as the player left the window, not as it was told.
    if (options_.screenshot)
        kept_.keep_nothing();
    LiveState& state = kept_.state();
    // As it was left: its colour (one given now is kept for next time) and
    // the ordinary window's size, unless --size says another.
    if (options_.background)
        state.background = options_.background;
    else
        options_.background = state.background;
    if (!options_.size_given && state.window_size)
        options_.size = {state.window_size->width, state.window_size->height};
    const bool overlay = options_.overlay || state.overlay;
    // The overlay opens at the default view's size: the plugin's own comes
    // with its settings, and the window follows it from the first frame.
    const int overlay_edge = overlay_window_edge(player_.view().size);
    const Vector2 first_size = overlay ? Vector2{overlay_edge, overlay_edge} : options_.size;
    std::string error;
    if (!window_.open(first_size, overlay, error)) {
        err_ << "padtrail-live: " << error << "\n";
        return command_line::kExitFailure;
    }
    const int refresh = window_.refresh_rate();
    fps_ = options_.fps.value_or(refresh > 0 ? std::min(refresh, kMostFpsByDefault)
                                             : kMostFpsByDefault);
    if (options_.background)
        // The window shows no alpha: a colour shows without it, and only
        // transparent shows the pictures' own colour.
        window_.set_background(*options_.background != pictures::kTransparent
                                   ? *options_.background & 0xFFFFFF
                                   : pictures::kBackground & 0xFFFFFF);
    windows_.set_keys_seen(state.keys_seen);
    devices_.set_axes(options_.axes);
    devices_.keep(state.controller, state.controller_name);
    devices_.set_jump_buttons(state.jump_buttons);
    if (options_.controller)
        devices_.choose(*options_.controller);
    if (options_.jump_button)
        devices_.set_jump_button(*options_.jump_button);

    // A kept size is fitted to the display it would open on, as a kept place
    // is (a display changed since, a hand-edited file).
    if (!options_.size_given && state.window_size) {
        const std::vector<DisplayArea> displays = display_areas();
        // Without a kept place it opens centred on the first display.
        const WindowPosition first =
            displays.empty() ? WindowPosition{} : WindowPosition{displays[0].x, displays[0].y};
        const Vector2 fitted = fit_to_display(state.window_position.value_or(first), options_.size,
                                              kSmallestWindow, displays);
        if (fitted.X != options_.size.X || fitted.Y != options_.size.Y) {
            options_.size = fitted;
            if (!overlay)
                window_.set_size(fitted);
        }
    }
    // The screen the plugin knows is the ordinary window's, as the window
    // system gave it.
    player_.create_host(*options_.data, overlay ? options_.size : window_.size());
    kept_.normal_size = options_.size;
    if (state.window_position) {
        // Where it was, as far as a display still shows it whole.
        const WindowPosition at =
            onto_display(*state.window_position, kept_.normal_size, display_areas());
        kept_.normal_position = {at.x, at.y};
    }
    if (overlay) {
        overlay_.show();
    } else {
        window_.set_minimum_size(kSmallestWindow.X, kSmallestWindow.Y);
        if (state.window_position)
            window_.set_position(kept_.normal_position);
    }
    return 0;
}

int LiveApp::close() {
    std::vector<std::string>& failures = outputs_.failures();
    if (player_.has_host()) {
        player_.unload();
        kept_.state().keys_seen = windows_.keys_seen();
        if (overlay_.on())
            kept_.remember_overlay_place(window_.position());
        else
            kept_.remember_window_place(window_.size(), window_.position());
        if (!keep_state())
            failures.push_back("cannot keep the window's mode and place in " +
                               messages::printable(kept_.path().string()));
    }
    std::string failure;
    if (!player_.stop_recording(failure))
        failures.push_back(failure);
    outputs_.finish();
    replay_data_.remove();  // after the plugin's last save into it
    if (options_.stats) {
        err_ << stats_line(stats_, Clock::now(), process_cpu_seconds());
        options_.stats = false;
    }
    player_.destroy_host();
    devices_.close();
    window_.close();
    for (const std::string& text : failures)
        err_ << "padtrail-live: " << text << "\n";
    const int status = failures.empty() ? 0 : 1;
    failures.clear();
    return status;
}

int LiveApp::run() {
    if (const int status = open()) {
        close();
        return status;
    }
    while (frame()) {
    }
    return close();
}

bool LiveApp::keep_state() {
    std::string error;
    if (kept_.keep(devices_, error))
        return true;
    say("cannot keep the window's mode and place: " + error);
    return false;
}

void LiveApp::say(const std::string& text) {
    player_.host().console.host_message(text);
    notices_.notice(text);
}

// ============================================================================
// One frame
// ============================================================================

bool LiveApp::frame(std::optional<int> ticks) {
    if (quit_ || !window_.is_open())
        return false;
    if (!ticks) {
        // Passes of the loop, each tick at its moment, until the frame.
        for (;;) {
            const Pass pass = live_pass();
            if (pass != Pass::ticked)
                return pass == Pass::drawn && !quit_;
        }
    }
    const Clock::time_point started = Clock::now();
    ImGui::SetCurrentContext(window_.imgui());
    if (!take_events())
        return false;
    run_ticks(clock_.due(Clock::now(), ticks));
    return draw(started, false);
}

// One pass of the loop as a player runs it. SDL reads the devices only as it
// pumps its events, and pumps them only on the thread that opened the window
// (its rule on X11 and on Windows alike), so no other thread reads them: the
// loop sleeps until the next input tick's moment and pumps the events then.
// Each tick so reads the devices as they stand at its own moment, whatever
// the frame rate. A frame comes with the tick nearest its moment, drawn right
// after it (so at most one a tick); while paused, at its own moment.
LiveApp::Pass LiveApp::live_pass() {
    const Clock::time_point next_tick = clock_.next_tick_at();
    const bool ticking = next_tick != Clock::time_point::max();
    std::this_thread::sleep_until(ticking ? next_tick : window_.next_frame_at());
    const Clock::time_point started = Clock::now();
    ImGui::SetCurrentContext(window_.imgui());
    if (!take_events())
        return Pass::closed;
    // Ticks: as many as real time asks for, at a fixed 120 a second: one,
    // unless the loop was held up.
    run_ticks(clock_.due(Clock::now()));
    const auto half_tick = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(kTickSeconds / 2));
    if ((ticking ? started + half_tick : started) < window_.next_frame_at())
        return quit_ ? Pass::closed : Pass::ticked;
    return draw(started, true) ? Pass::drawn : Pass::closed;
}

void LiveApp::run_ticks(int due) {
    for (int i = 0; i < due; ++i) {
        player_.input_tick(devices_, !windows_.typing());
        reading_ = events_taken_;
    }
}

bool LiveApp::draw(Clock::time_point started, bool paced) {
    if (options_.stats)
        if (const std::optional<int> rate = devices_.report_rate())
            stats_.most_reports = std::max(stats_.most_reports.value_or(0), *rate);
    // The plugin's frame, recorded, then painted on the background.
    const double thread_before = thread_cpu_seconds();
    last_frame_ = player_.host().game.frame();
    outputs_.trace(last_frame_);
    player_.record_frame();
    // Read once a frame: the settings are looked up by name.
    const ViewSquare view = player_.view();
    if (browser_)
        browser_->offer(last_frame_, page_region(view));

    window_.begin_frame();
    CanvasShift shift;
    if (overlay_.on())
        shift = overlay_shift(view);
    pictures::DrawListSink sink(*ImGui::GetBackgroundDrawList(), {shift.x, shift.y});
    pictures::paint(last_frame_, sink);
    const double thread_painted = thread_cpu_seconds();
    if (options_.screenshot && stats_.frames + 1 >= options_.frames)
        windows_.refresh_status();  // the picture shows the counters of its moment
    // In the overlay the host's windows place themselves by the view where
    // the window shows it: at its margin.
    const ViewSquare shown =
        overlay_.on()
            ? ViewSquare{view.centre_x + shift.x, view.centre_y + shift.y, view.half, view.size}
            : view;
    windows_.draw(player_.host(), player_.plugin(), window_.imgui(), shown, live_status());
    notices_.draw(overlay_.on());
    ImGui::Render();
    ++stats_.frames;
    return show(started, thread_before, thread_painted, paced);
}

bool LiveApp::take_events() {
    // The devices are read as the events are pumped, once: what comes after
    // is the next tick's.
    events_taken_.first = Clock::now();
    SDL_PumpEvents();
    events_taken_.second = Clock::now();
    devices_.begin_events();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        handle(event);
    }
    if (quit_)
        return false;
    if (const auto button = devices_.take_bound()) {
        say(fmt::format("the jump is button {} now", *button));
        keep_state();
    }
    if (overlay_.on())
        overlay_.fit();
    return true;
}

// The frame rendered and swapped, unless it shows what the last one showed.
bool LiveApp::show(Clock::time_point started, double thread_before, double thread_painted,
                   bool paced) {
    const bool screenshot_due = options_.screenshot && stats_.frames >= options_.frames;
    if (!screenshot_due && !screenshot_asked_ && window_.same_picture_as_last()) {
        // Nothing new on screen: the picture showing stays, at no cost.
        ++stats_.skipped;
        frame_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (paced)
            window_.frame_made(fps_);
        return !quit_;
    }
    // Dear ImGui's windows on this thread, then OpenGL's part in the whole
    // process: Mesa's rendering threads included when it draws in software,
    // and this thread's share of it counted once.
    const double thread_windows = thread_cpu_seconds();
    const double cpu_before = process_cpu_seconds();
    window_.render();
    if (options_.stats)
        window_.finish();  // the rendering's time in the frame that asked for it
    stats_.plugin_cpu_seconds += thread_painted - thread_before;
    stats_.render_cpu_seconds +=
        (thread_windows - thread_painted) + (process_cpu_seconds() - cpu_before);
    ++stats_.drawn;

    if (screenshot_due) {
        quit_ = true;
        outputs_.write_screenshot(screenshot());
        return false;
    }
    if (screenshot_asked_) {
        screenshot_asked_ = false;
        say(outputs_.write_numbered_screenshot([this] { return screenshot(); }));
    }
    window_.swap();
    swapped_at_ = Clock::now();
    frame_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (paced)
        window_.frame_made(fps_);
    return !quit_;
}

LiveStatus LiveApp::live_status() const {
    LiveStatus now;
    now.paused = clock_.paused();
    now.device = player_.replaying() ? "replay" : devices_.device();
    if (!player_.replaying())
        now.report_rate = devices_.report_rate();
    now.ticks = player_.ticks();
    now.stick = player_.last_stick();
    now.frame_ms = frame_ms_;
    now.recording = player_.recording();
    now.recording_asked = player_.recording_asked();
    now.plugin_loaded = player_.plugin() != nullptr;
    now.load_failure = player_.load_failure();
    if (browser_)
        now.page = browser_->url();
    return now;
}

// ============================================================================
// The program
// ============================================================================

int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err) {
    Options options;
    std::string passed_over;
    const fs::path default_plugin = command_line::default_module(program_dir, &passed_over);
    if (const int status = parse_options(args, default_plugin, options, out, err))
        return status < 0 ? 0 : status;
    if (options.list_controllers)
        return list_controllers(out, err);
    command_line::say_passed_over("padtrail-live", options.plugin, default_plugin, passed_over,
                                  err);
    LiveApp app(options, out, err);
    return app.run();
}

}  // namespace padtrail_live

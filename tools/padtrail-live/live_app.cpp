#include "live_app.h"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <ostream>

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
//   (playing: live_play.cpp; keys: live_keys.cpp; the host's windows:
//   host_windows.cpp)
//   Screenshots
// ============================================================================

LiveApp::LiveApp(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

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
        replay_ = Replay(std::move(directives));
        if (!options_.data) {
            if (!replay_data_.create("padtrail-live-replay", message)) {
                err_ << "padtrail-live: no data folder for the replay: " << message << "\n";
                return command_line::kExitFailure;
            }
            options_.data = replay_data_.path();
        }
    }
    if (!open_outputs())
        return command_line::kExitUsage;
    if (!command_line::host_inputs_usable("padtrail-live", options_.plugin, *options_.data, err_))
        return command_line::kExitFailure;
    if (options_.serve) {
        browser_ = std::make_unique<BrowserSource>();
        std::string error;
        if (!browser_->start(*options_.serve, error)) {
            err_ << "padtrail-live: --serve: " << error << "\n";
            return command_line::kExitUsage;
        }
        out_ << "padtrail-live: the browser source is at " << browser_->url() << std::endl;
    }

    std::string error;
    if (!load_state(state_path(), state_, error))
        err_ << "padtrail-live: " << error << " (the window starts as it would the first time)\n";
    saved_state_ = state_;
    // As it was left: its colour (one given now is kept for next time) and
    // the ordinary window's size, unless --size says another.
    if (options_.background)
        state_.background = options_.background;
    else
        options_.background = state_.background;
    if (!options_.size_given && state_.window_size)
        options_.size = {state_.window_size->width, state_.window_size->height};
    const bool overlay = options_.overlay || state_.overlay;
    // The overlay opens at the default view's size: the plugin's own comes
    // with its settings, and the window follows it from the first frame.
    const int overlay_edge = overlay_window_edge(view().size);
    const Vector2 first_size = overlay ? Vector2{overlay_edge, overlay_edge} : options_.size;
    if (!window_.open(first_size, !options_.fps, overlay, error)) {
        err_ << "padtrail-live: " << error << "\n";
        return command_line::kExitFailure;
    }
    if (options_.background)
        // The window shows no alpha: transparent shows the pictures' own colour.
        window_.set_background(*options_.background >> 24 ? *options_.background & 0xFFFFFF
                                                          : pictures::kBackground & 0xFFFFFF);
    windows_.set_keys_seen(state_.keys_seen);
    devices_.set_axes(options_.axes);
    devices_.keep(state_.controller, state_.controller_name);
    devices_.set_jump_buttons(state_.jump_buttons);
    if (options_.controller)
        devices_.choose(*options_.controller);
    if (options_.jump_button)
        devices_.set_jump_button(*options_.jump_button);

    host_ = std::make_unique<host::Host>(*options_.data);
    // The screen the plugin knows is the ordinary window's, as the window
    // system gave it.
    host_->game.screen_size = overlay ? options_.size : window_.size();
    normal_size_ = options_.size;
    if (state_.window_position) {
        // Where it was, as far as a display still shows it whole.
        const WindowPosition at =
            onto_display(*state_.window_position, normal_size_, display_areas());
        normal_position_ = {at.x, at.y};
    }
    if (overlay) {
        show_overlay();
    } else {
        window_.set_minimum_size(kSmallestWindow.X, kSmallestWindow.Y);
        if (state_.window_position)
            window_.set_position(normal_position_);
    }
    host_->game.mode = host::GameMode::training;
    host_->game.set_match_ended(false);
    host_->game.local_car_present = true;
    host_->game.car_count = 1;
    // Every change of a variable is recorded, whatever made it (the saved
    // settings loading, the settings page), but for the console lines that
    // are recorded as typed.
    host_->console.on_change = [this](const std::string& name, const std::string& value) {
        if (!running_console_line_)
            recorder_.write(
                Directive{.kind = Directive::Kind::console, .text = name + " \"" + value + "\""});
    };
    if (!load_module()) {
        err_ << "padtrail-live: " << plugin_.failure() << "\n";
        return command_line::kExitFailure;
    }
    recorder_.header(fmt::format("{}; replay with padtrail-host --screen {}x{}\n",
                                 script::kRecordingMark, told_screen_.X, told_screen_.Y));
    // The settings exist from here on: a recording holds them from its start.
    record_state();
    windows_.show_settings(options_.settings_window);
    windows_.show_legend(options_.legend);
    const Clock::time_point now = Clock::now();
    clock_.start(now);
    window_.start_pacing();
    stats_.wall_start = now;
    stats_.cpu_start = process_cpu_seconds();
    return 0;
}

// One rule for every output, checked and claimed before a window opens.
bool LiveApp::open_outputs() {
    outputs::OutputRule rule;
    rule.host_inputs(options_.plugin, *options_.data);
    rule.input("the window's state file", state_path());
    if (options_.replay)
        rule.input("the replayed script", *options_.replay);
    const command_line::Output outputs[] = {{"--trace", options_.trace, &trace_},
                                            {"--record", options_.record, nullptr},
                                            {"--screenshot", options_.screenshot, &screenshot_}};
    command_line::add_outputs(rule, outputs);
    if (const auto conflict = rule.conflict()) {
        err_ << "padtrail-live: " << *conflict << "\n";
        return false;
    }
    if (!command_line::claim_outputs("padtrail-live", outputs, err_))
        return false;
    if (options_.record) {
        std::string error;
        // Its header follows once the plugin knows its screen.
        if (!recorder_.start(*options_.record, error)) {
            err_ << "padtrail-live: --record: cannot write "
                 << messages::printable(options_.record->string()) << ": " << error << "\n";
            return false;
        }
    }
    return true;
}

int LiveApp::close() {
    // As the game closing: the plugin unloads and its storage saves a last time.
    if (host_) {
        plugin_.unload(*host_);
        state_.keys_seen = windows_.keys_seen();
        if (overlay_)
            remember_overlay_place();
        else
            remember_window_place();
        if (!keep_state())
            failures_.push_back("cannot keep the window's mode and place in " +
                                messages::printable(state_path().string()));
    }
    std::string error;
    const fs::path recorded = recorder_.path();
    const bool asked = recording_asked();
    if (!recorder_.stop(error))
        failures_.push_back(
            command_line::cannot_write(asked ? "--record" : "recording", recorded, error));
    if (trace_.is_prepared() && !trace_.commit())
        failures_.push_back(
            command_line::cannot_write("--trace", *options_.trace, trace_.failure()));
    replay_data_.remove();  // after the plugin's last save into it
    if (options_.stats) {
        err_ << stats_line(stats_, Clock::now(), process_cpu_seconds());
        options_.stats = false;
    }
    host_.reset();
    devices_.close();
    window_.close();
    for (const std::string& failure : failures_)
        err_ << "padtrail-live: " << failure << "\n";
    const int status = failures_.empty() ? 0 : 1;
    failures_.clear();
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

// ============================================================================
// One frame
// ============================================================================

bool LiveApp::frame(std::optional<int> ticks) {
    if (quit_ || !window_.is_open())
        return false;
    const Clock::time_point started = Clock::now();
    ImGui::SetCurrentContext(window_.imgui());

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        handle(event);
    }
    if (quit_)
        return false;
    if (const auto button = devices_.take_bound()) {
        say(fmt::format("the jump is button {} now", *button));
        keep_state();
    }
    if (overlay_)
        fit_overlay();

    // Ticks: as many as real time asks for, at a fixed 120 a second.
    const int due = clock_.due(Clock::now(), ticks);
    for (int i = 0; i < due; ++i)
        input_tick();

    // The plugin's frame, recorded, then painted on the background.
    const double thread_before = thread_cpu_seconds();
    last_frame_ = host_->game.frame();
    if (trace_.is_prepared())
        trace_.write(host::trace_lines(last_frame_));
    recorder_.write(Directive{.kind = Directive::Kind::frame});
    // Read once a frame: the settings are looked up by name.
    const ViewSquare view = this->view();
    if (browser_)
        browser_->offer(last_frame_, page_region(view));

    window_.begin_frame();
    CanvasShift shift;
    if (overlay_)
        shift = overlay_shift(view);
    pictures::DrawListSink sink(*ImGui::GetBackgroundDrawList(), {shift.x, shift.y});
    pictures::paint(last_frame_, sink);
    const double thread_painted = thread_cpu_seconds();
    if (options_.screenshot && stats_.frames + 1 >= options_.frames)
        windows_.refresh_status();  // the picture shows the counters of its moment
    // In the overlay the host's windows place themselves by the view where
    // the window shows it: at its margin.
    const ViewSquare shown = overlay_ ? ViewSquare{view.centre_x + shift.x, view.centre_y + shift.y,
                                                   view.half, view.size}
                                      : view;
    windows_.draw(*host_, plugin_.plugin(), window_.imgui(), shown, live_status());
    draw_notice();
    ImGui::Render();
    ++stats_.frames;
    const bool screenshot_due = options_.screenshot && stats_.frames >= options_.frames;
    if (!screenshot_due && !screenshot_asked_ && window_.same_picture_as_last()) {
        // Nothing new on screen: the picture showing stays, at no cost.
        ++stats_.skipped;
        frame_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (!ticks)
            window_.pace(options_.fps.value_or(kMostFpsWithVsync));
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
        write_screenshot();
        return false;
    }
    if (screenshot_asked_) {
        screenshot_asked_ = false;
        write_screenshot_file();
    }
    window_.swap();
    swapped_at_ = Clock::now();
    frame_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (!ticks)
        window_.pace(options_.fps.value_or(kMostFpsWithVsync));
    return !quit_;
}

LiveStatus LiveApp::live_status() const {
    LiveStatus now;
    now.paused = clock_.paused();
    now.device = replay_.playing() ? "replay" : devices_.device();
    now.ticks = ticks_;
    now.stick = last_stick_;
    now.frame_ms = frame_ms_;
    now.recording = recorder_.recording();
    now.recording_asked = recording_asked();
    now.plugin_loaded = plugin_.plugin() != nullptr;
    now.load_failure = plugin_.failure();
    if (browser_)
        now.page = browser_->url();
    return now;
}

// What the overlay shows: the view and its margin, on the screen the plugin
// draws on.
pictures::Crop LiveApp::page_region(ViewSquare view) {
    const CanvasShift shift = overlay_shift(view);
    const int edge = overlay_window_edge(view.size);
    return {-shift.x, -shift.y, edge, edge};
}

pictures::Crop LiveApp::page_region() const {
    return page_region(view());
}

// Where the plugin draws its view, from its settings (their defaults before
// it has registered them).
ViewSquare LiveApp::view() const {
    auto value = [&](const char* name) {
        host::ConsoleVariable* variable = host_ ? host_->console.variable(name) : nullptr;
        return variable ? CVarWrapper(variable, 0).getIntValue()
                        : std::atoi(FindSetting(name)->defaultText);
    };
    const int size = value("pdt_size");
    return {value("pdt_posx"), value("pdt_posy"), size / 2, size};
}

// ============================================================================
// Screenshots
// ============================================================================

// The window as it shows; over a background with alpha, the plugin's view as
// padtrail-host draws it over that background, the window's size.
pictures::Image LiveApp::screenshot() const {
    const std::uint32_t background = options_.background.value_or(pictures::kBackground);
    if (background >> 24 == 0xFF)
        return window_.read_back();
    const Vector2 size = window_.size();
    pictures::Crop region{0, 0, size.X, size.Y};
    if (overlay_)
        region = page_region(view());
    return pictures::rasterize(last_frame_, region, background);
}

bool LiveApp::write_screenshot() {
    const pictures::Image image = screenshot();
    std::string bytes, error;
    if (!pictures::encode_png(image, bytes, error)) {
        failures_.push_back("--screenshot: cannot make the picture: " + error);
        screenshot_.abandon();
        return false;
    }
    screenshot_.write(bytes);
    if (!screenshot_.commit()) {
        failures_.push_back(command_line::cannot_write("--screenshot", *options_.screenshot,
                                                       screenshot_.failure()));
        return false;
    }
    return true;
}

// F12: the window as it shows, to a new numbered PNG in the current folder;
// the console says where, or why not.
bool LiveApp::write_screenshot_file() {
    // The number is claimed before the picture is made, as F9's is: another
    // window's F12 at the same moment takes the next.
    const fs::path path = next_numbered_file("padtrail-live-screenshot-", ".png");
    outputs::OutputFile file;
    std::string bytes, error;
    if (file.prepare(path)) {
        if (pictures::encode_png(screenshot(), bytes, error))
            file.write(bytes);
        else
            file.abandon();
    }
    if (!error.empty() || !file.commit()) {
        say("screenshot: cannot write " + messages::printable(path.string()) + ": " +
            (error.empty() ? file.failure() : error));
        return false;
    }
    say("screenshot " + fs::absolute(path).string());
    return true;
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

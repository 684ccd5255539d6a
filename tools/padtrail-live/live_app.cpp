#include "live_app.h"

#include <SDL_opengl.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>  // ClosePopupToLevel: Esc closes a colour picker

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "bakkesmod/plugin/pluginwindow.h"
#include "data_folder.h"
#include "drawlist_sink.h"
#include "module_copy.h"
#include "output_rule.h"
#include "printable.h"
#include "raster.h"
#include "temporary_file.h"

namespace padtrail_live {

namespace fs = std::filesystem;

// ============================================================================
// Index
//   Opening and closing: window, OpenGL, Dear ImGui, the plugin
//   One frame: events, ticks, drawing, pacing
//   Keys and game state
//   (the host's windows: live_windows.cpp)
//   Recording, replay, screenshots
// ============================================================================

namespace {

constexpr double kTickSeconds = 1.0 / 120.0;
// After a stall (a window drag, a slow disk) at most this many ticks catch up
// in one frame; the rest of the lost time is dropped rather than spiral.
constexpr int kMostTicksPerFrame = 8;
constexpr int kDefaultFps = 60;

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The backdrop: the pictures' own dark background, in one clear. A software
// renderer clears a whole screen almost for free; anything drawn over all of
// it (a sky above a field, even a second, scissored clear) costs more than
// the rest of the frame.
void clear_to_backdrop() {
    glClearColor(((host::kBackground >> 16) & 0xFF) / 255.0f,
                 ((host::kBackground >> 8) & 0xFF) / 255.0f, (host::kBackground & 0xFF) / 255.0f,
                 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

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
        std::string message;
        if (!padtrail_host::load_script(*options_.replay, replay_, message)) {
            err_ << (message.starts_with("cannot read") ? "padtrail-live: " : "") << message
                 << "\n";
            return 2;
        }
        if (!options_.data) {
            if (!replay_data_.create("padtrail-live-replay", message)) {
                err_ << "padtrail-live: no data folder for the replay: " << message << "\n";
                return 1;
            }
            options_.data = replay_data_.path();
        }
    }
    // One rule for every output, checked and claimed before a window opens.
    tools::OutputRule rule;
    rule.host_inputs(options_.plugin, *options_.data);
    if (options_.replay)
        rule.input("the replayed script", *options_.replay);
    const struct {
        const char* option;
        const std::optional<fs::path>& path;
        tools::OutputFile* file;
    } outputs[] = {{"--trace", options_.trace, &trace_},
                   {"--record", options_.record, nullptr},
                   {"--screenshot", options_.screenshot, &screenshot_}};
    for (const auto& output : outputs)
        if (output.path)
            rule.output(output.option, *output.path);
    if (const auto conflict = rule.conflict()) {
        err_ << "padtrail-live: " << *conflict << "\n";
        return 2;
    }
    for (const auto& output : outputs) {
        if (output.path && output.file && !output.file->prepare(*output.path)) {
            err_ << "padtrail-live: " << output.option << ": cannot write "
                 << tools::printable(output.path->string()) << ": " << output.file->failure()
                 << "\n";
            return 2;
        }
    }
    if (options_.record) {
        std::string error;
        if (!recorder_.start(*options_.record,
                             fmt::format("# recorded by padtrail-live; replay with padtrail-host "
                                         "--screen {}x{}\n",
                                         options_.size.X, options_.size.Y),
                             error)) {
            err_ << "padtrail-live: --record: cannot write "
                 << tools::printable(options_.record->string()) << ": " << error << "\n";
            return 2;
        }
    }
    if (!tools::module_present("padtrail-live", options_.plugin, err_))
        return 1;
    std::string reason;
    if (!tools::usable_data_folder(*options_.data, reason)) {
        err_ << "padtrail-live: cannot use the data folder "
             << tools::printable(options_.data->string()) << ": " << reason << "\n";
        return 1;
    }

    // Finding no display, SDL quietly falls back to drawing off screen; that is
    // no display to a person, unless they asked for it. A display that is
    // named but busy (a loaded machine) gets a few more tries.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool offscreen_asked = asked && std::string(asked) == "offscreen";
    const bool display_named = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    for (int attempt = 0;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
            err_ << "padtrail-live: no display: " << SDL_GetError() << "\n";
            return 1;
        }
        sdl_ready_ = true;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (offscreen_asked || !driver || std::string(driver) != "offscreen")
            break;
        SDL_Quit();
        sdl_ready_ = false;
        if (!display_named || attempt == 2) {
            err_ << "padtrail-live: no display (set DISPLAY, or SDL_VIDEODRIVER=offscreen to draw "
                    "off screen)\n";
            return 1;
        }
        SDL_Delay(250);
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow("Padtrail live", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.size.X, options_.size.Y,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window_) {
        err_ << "padtrail-live: cannot open a window: " << SDL_GetError() << "\n";
        return 1;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        err_ << "padtrail-live: no usable OpenGL: " << SDL_GetError() << "\n";
        return 1;
    }
    SDL_GL_MakeCurrent(window_, gl_);
    vsync_ = !options_.fps && SDL_GL_SetSwapInterval(1) == 0;

    imgui_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written beside the program
    ImGui::StyleColorsDark();
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, gl_) || !ImGui_ImplOpenGL3_Init("#version 130")) {
        err_ << "padtrail-live: no usable OpenGL for Dear ImGui\n";
        return 1;
    }
    backends_ready_ = true;
    // Never so narrow or low that the status bar is cut.
    io.Fonts->Build();
    SDL_SetWindowMinimumSize(window_, static_cast<int>(widest_status()), 360);

    host_ = std::make_unique<host::Host>(*options_.data);
    host_->game.screen_size = options_.size;
    host_->game.mode = host::GameMode::training;
    host_->game.set_match_ended(false);
    host_->game.local_car_present = true;
    host_->game.car_count = 1;
    // Every change of a variable is recorded, whatever made it (the saved
    // settings loading, the settings page), but for the console lines that
    // are recorded as typed.
    host_->console.changed = [this](const std::string& name, const std::string& value) {
        if (!running_console_line_)
            recorder_.console(name + " \"" + value + "\"");
    };
    if (!load_plugin()) {
        err_ << "padtrail-live: " << load_failure_ << "\n";
        return 1;
    }
    // The settings exist from here on: a recording holds them from its start.
    record_state();
    settings_shown_ = options_.settings_window;
    legend_shown_ = options_.legend;
    last_time_ = next_frame_ = wall_start_ = Clock::now();
    cpu_start_ = std::clock();
    return 0;
}

// The module is loaded from a private copy, so a rebuild can replace the file
// while the window runs (Windows would not let it replace a loaded DLL).
bool LiveApp::load_plugin() {
    load_failure_.clear();
    std::string error;
    module_copy_ = tools::copy_module(options_.plugin, error);
    const std::string copy = module_copy_.string();
    if (!module_copy_.empty())
        plugin_ = host_->load(module_copy_, error);
    remove_module_copy();  // a POSIX system keeps a loaded module without its name
    if (!plugin_) {
        // The loader names the copy; the user knows the module by its own name.
        for (std::size_t at; !copy.empty() && (at = error.find(copy)) != std::string::npos;)
            error.replace(at, copy.size(), options_.plugin.string());
        load_failure_ = "cannot load the plugin: " + tools::printable(error, 500);
        return false;
    }
    return true;
}

void LiveApp::unload_plugin() {
    if (host_ && plugin_)
        host_->unload(plugin_);
    plugin_ = nullptr;
    remove_module_copy();
}

void LiveApp::remove_module_copy() {
    if (module_copy_.empty())
        return;
    std::error_code ignored;
    if (fs::remove(module_copy_, ignored) || !fs::exists(module_copy_, ignored))
        module_copy_.clear();  // else still loaded (Windows): removed after the unload
}

int LiveApp::close() {
    // As the game closing: the plugin unloads and its storage saves a last time.
    unload_plugin();
    std::string error;
    if (!recorder_.stop(error))
        failures_.push_back("--record: " + error);
    if (trace_.is_prepared() && !trace_.commit())
        failures_.push_back("--trace: " + trace_.failure());
    replay_data_.remove();  // after the plugin's last save into it
    if (options_.stats && drawn_frames_ > 0) {
        const double wall = std::chrono::duration<double>(Clock::now() - wall_start_).count();
        const double cpu = double(std::clock() - cpu_start_) / CLOCKS_PER_SEC;
        err_ << fmt::format(
            "padtrail-live: {} frames in {:.1f} s, {} drawn ({} the same as the one before, not "
            "drawn again); CPU a drawn frame: the plugin's drawing {:.3f} ms, Dear ImGui's windows "
            "and rendering {:.3f} ms; the program used {:.1f}% of one core\n",
            frames_, wall, drawn_frames_, skipped_frames_,
            1000 * plugin_cpu_seconds_ / drawn_frames_, 1000 * render_cpu_seconds_ / drawn_frames_,
            wall > 0 ? 100 * cpu / wall : 0.0);
        options_.stats = false;
    }
    host_.reset();
    if (backends_ready_) {
        ImGui::SetCurrentContext(imgui_);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        backends_ready_ = false;
    }
    if (imgui_)
        ImGui::DestroyContext(imgui_);
    imgui_ = nullptr;
    if (gl_)
        SDL_GL_DeleteContext(gl_);
    gl_ = nullptr;
    if (window_)
        SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdl_ready_)
        SDL_Quit();
    sdl_ready_ = false;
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
    if (quit_ || !window_)
        return false;
    const Clock::time_point started = Clock::now();
    ImGui::SetCurrentContext(imgui_);

    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        handle(event);
    }
    if (quit_)
        return false;

    // Ticks: as many as real time asks for, at a fixed 120 a second.
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - last_time_).count();
    last_time_ = now;
    int due = 0;
    if (ticks) {
        due = *ticks;
    } else if (!paused_) {
        tick_debt_ += elapsed;
        due = static_cast<int>(tick_debt_ / kTickSeconds);
        tick_debt_ -= due * kTickSeconds;
        if (due > kMostTicksPerFrame) {
            due = kMostTicksPerFrame;
            tick_debt_ = 0;
        }
    } else if (step_once_) {
        due = 1;
    }
    step_once_ = false;
    run_ticks(due);

    // The plugin's frame, recorded, then painted on the background.
    const double thread_before = thread_cpu_seconds();
    last_frame_ = host_->game.frame();
    if (trace_.is_prepared())
        trace_.write(host::trace_lines(last_frame_));
    recorder_.line("frame 1");

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImDrawList& background = *ImGui::GetBackgroundDrawList();
    host::DrawListSink sink(background);
    host::paint(last_frame_, sink);
    const double thread_painted = thread_cpu_seconds();
    if (options_.screenshot && frames_ + 1 >= options_.frames)
        next_status_ = {};  // the picture shows the counters of its moment
    draw_windows();
    ImGui::Render();
    ++frames_;
    const bool screenshot_due = options_.screenshot && frames_ >= options_.frames;
    if (!screenshot_due && same_picture_as_last()) {
        // Nothing new on screen: the picture showing stays, at no cost.
        ++skipped_frames_;
        frame_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        if (!ticks)
            pace();
        return !quit_;
    }
    const std::clock_t cpu_before = std::clock();

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    clear_to_backdrop();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (options_.stats)
        glFinish();  // the rendering's time in the frame that asked for it
    plugin_cpu_seconds_ += thread_painted - thread_before;
    // OpenGL's part, Mesa's rendering threads included when it draws in software.
    render_cpu_seconds_ += (thread_cpu_seconds() - thread_painted) +
                           double(std::clock() - cpu_before) / CLOCKS_PER_SEC;
    ++drawn_frames_;

    if (screenshot_due) {
        quit_ = true;
        if (!write_screenshot())
            return false;
        return false;
    }
    SDL_GL_SwapWindow(window_);
    frame_ms_ = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    if (!ticks)
        pace();
    return !quit_;
}

// Whether the frame just built would draw exactly the last picture drawn: the
// same shapes, texts and places in every draw list, in a window of the same
// size. A hash of what Dear ImGui hands the renderer, so no change escapes it.
bool LiveApp::same_picture_as_last() {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    auto mix = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    const ImDrawData* draw = ImGui::GetDrawData();
    mix(&draw->DisplaySize, sizeof draw->DisplaySize);
    for (int n = 0; n < draw->CmdListsCount; ++n) {
        const ImDrawList* list = draw->CmdLists[n];
        mix(list->VtxBuffer.Data, list->VtxBuffer.size_in_bytes());
        mix(list->IdxBuffer.Data, list->IdxBuffer.size_in_bytes());
        for (const ImDrawCmd& command : list->CmdBuffer) {
            mix(&command.ClipRect, sizeof command.ClipRect);
            mix(&command.TextureId, sizeof command.TextureId);
            mix(&command.VtxOffset, sizeof command.VtxOffset);
            mix(&command.IdxOffset, sizeof command.IdxOffset);
            mix(&command.ElemCount, sizeof command.ElemCount);
        }
    }
    const bool same = !redraw_ && hash == last_picture_;
    last_picture_ = hash;
    redraw_ = false;
    return same;
}

// Never spins: vsync where the driver gives it, and always a sleep until the
// next frame is due, so an idle window costs little.
void LiveApp::pace() {
    const int fps = options_.fps.value_or(kDefaultFps);
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    next_frame_ += period;
    const Clock::time_point now = Clock::now();
    if (next_frame_ < now - period)
        next_frame_ = now;  // fell behind: start counting again from here
    if (next_frame_ > now)
        std::this_thread::sleep_until(next_frame_);
}

void LiveApp::run_ticks(int count) {
    for (int i = 0; i < count; ++i)
        replay_step();
}

// Esc closes what is open, innermost first: a popup (a colour picker), the
// console, the settings window, the keys, the colour legend; with nothing
// open it quits.
void LiveApp::close_innermost() {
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
        quit_ = true;
}

// As a player would: through the console variables, so the change is saved
// and recorded like any other.
void LiveApp::bring_view_back() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    run_console_line(fmt::format("pdt_posx {}", static_cast<int>(display.x / 4)));
    run_console_line(fmt::format("pdt_posy {}", static_cast<int>(display.y / 2)));
}

bool LiveApp::view_lost() const {
    const ViewSquare v = view();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    return v.centre_x + v.half < 0 || v.centre_y + v.half < 0 ||
           static_cast<float>(v.centre_x - v.half) >= display.x ||
           static_cast<float>(v.centre_y - v.half) >= display.y - ImGui::GetFrameHeight();
}

// Keys go to a text field: Dear ImGui says so a frame late, and the console
// has the keyboard from the moment it opens.
bool LiveApp::typing() const {
    return ImGui::GetIO().WantTextInput || (console_shown_ && console_focused_);
}

bool LiveApp::replaying() const {
    return replay_next_ < replay_.size() || replay_ticks_left_ > 0 || replay_wait_left_ > 0;
}

void LiveApp::run_tick(const Stick& stick) {
    last_stick_ = stick;
    host_->game.local_input = ControllerInput{};
    host_->game.local_input.Steer = stick.steer;
    host_->game.local_input.Pitch = stick.pitch;
    host_->game.local_input.Jump = stick.jump ? 1 : 0;
    host_->game.tick();
    recorder_.tick(stick.steer, stick.pitch, stick.jump);
    ++ticks_;
}

// One tick: the script's, while one is replayed (directives that take no time
// run at once, a `tick` line gives this tick its input, a `wait` lets its time
// pass), then the devices'. Ticks run whether or not the plugin is loaded.
void LiveApp::replay_step() {
    for (;;) {
        if (replay_ticks_left_ > 0) {
            const padtrail_host::Directive& d = replay_[replay_next_ - 1];
            --replay_ticks_left_;
            run_tick(Stick{d.steer, d.pitch, d.jump});
            return;
        }
        if (replay_wait_left_ > 0) {
            replay_wait_left_ -= kTickSeconds;
            host_->game.advance(kTickSeconds);
            recorder_.line(fmt::format("wait {}", kTickSeconds));
            return;
        }
        if (replay_next_ == replay_.size()) {
            run_tick(devices_.tick(kTickSeconds, !typing()));
            return;
        }
        const padtrail_host::Directive& d = replay_[replay_next_++];
        using Kind = padtrail_host::Directive::Kind;
        switch (d.kind) {
        case Kind::tick:
            replay_ticks_left_ = d.count;
            break;
        case Kind::wait:
            replay_wait_left_ = d.seconds;
            break;
        case Kind::frame:
            break;  // the window draws its own frames
        case Kind::console:
            run_console_line(d.text);
            break;
        case Kind::mode:
            host_->game.mode = d.mode;
            recorder_.line(std::string("mode ") + host::mode_name(d.mode));
            break;
        case Kind::match:
            host_->game.set_match_ended(d.flag);
            recorder_.line(d.flag ? "match ended" : "match running");
            break;
        case Kind::car:
            host_->game.local_car_present = d.flag;
            recorder_.line(d.flag ? "car local" : "car none");
            break;
        case Kind::cars:
            host_->game.car_count = d.count;
            recorder_.line(fmt::format("cars {}", d.count));
            break;
        case Kind::unload:
            unload_plugin();
            recorder_.line("unload");
            break;
        case Kind::load:
            if (load_plugin())
                recorder_.line("load");
            else
                host_->console.host_message(load_failure_);
            break;
        }
    }
}

// ============================================================================
// Keys and game state
// ============================================================================

ViewSquare LiveApp::view() const {
    auto value = [&](const char* name, int fallback) {
        host::ConsoleVariable* variable = host_ ? host_->console.variable(name) : nullptr;
        return variable ? CVarWrapper(variable, 0).getIntValue() : fallback;
    };
    return {value("pdt_posx", 200), value("pdt_posy", 200), value("pdt_size", 180) / 2};
}

void LiveApp::handle(const SDL_Event& event) {
    const ImGuiIO& io = ImGui::GetIO();
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        quit_ = true;
        return;
    }
    devices_.handle(event, !io.WantCaptureMouse, !typing(), view());
    if (event.type == SDL_WINDOWEVENT)
        redraw_ = true;  // shown, exposed, resized: the picture must be there
    if (event.type == SDL_KEYDOWN && !event.key.repeat)
        key(event.key.keysym.sym);
}

void LiveApp::key(SDL_Keycode key) {
    const bool typing = this->typing();
    switch (key) {
    case SDLK_F1:
        help_shown_ = !help_shown_;
        return;
    case SDLK_F2:
        settings_shown_ = !settings_shown_;
        return;
    case SDLK_F6:
        // Typing goes to the console from the moment it opens.
        console_shown_ = !console_shown_;
        focus_console_ = console_focused_ = console_shown_;
        return;
    case SDLK_F11:
        legend_shown_ = !legend_shown_;
        return;
    case SDLK_F10:
        bring_view_back();
        return;
    case SDLK_F3: {
        const host::GameMode next[] = {host::GameMode::offline, host::GameMode::online,
                                       host::GameMode::menu, host::GameMode::training};
        host_->game.mode =
            next[static_cast<int>(host_->game.mode) == 0 ? 3
                                                         : static_cast<int>(host_->game.mode) - 1];
        recorder_.line(std::string("mode ") + host::mode_name(host_->game.mode));
        return;
    }
    case SDLK_F4: {
        const bool ended = host_->game.online_game().GetbMatchEnded() == 0 &&
                           host_->game.game_event_as_server().GetbMatchEnded() == 0;
        host_->game.set_match_ended(ended);
        recorder_.line(ended ? "match ended" : "match running");
        return;
    }
    case SDLK_F7:
        host_->game.local_car_present = !host_->game.local_car_present;
        recorder_.line(host_->game.local_car_present ? "car local" : "car none");
        return;
    case SDLK_F8:
        host_->game.car_count = (host_->game.car_count + 1) % 5;
        recorder_.line(fmt::format("cars {}", host_->game.car_count));
        return;
    case SDLK_F5:
        // A developer rebuilds the module and sees the change at once. A
        // module that cannot load leaves the window open, and F5 tries again.
        if (plugin_) {
            unload_plugin();
            recorder_.line("unload");
        }
        if (load_plugin())
            recorder_.line("load");
        else
            host_->console.host_message(load_failure_ + " (F5 tries again)");
        return;
    case SDLK_F9:
        toggle_recording();
        return;
    case SDLK_ESCAPE:
        close_innermost();
        return;
    default:
        break;
    }
    if (typing)
        return;
    if (key == SDLK_p)
        paused_ = !paused_;
    else if (key == SDLK_PERIOD && paused_)
        step_once_ = true;
}

// ============================================================================
// Recording and screenshots
// ============================================================================

void LiveApp::toggle_recording() {
    std::string error;
    if (recorder_.recording()) {
        const fs::path path = recorder_.path();
        if (!recorder_.stop(error))
            failures_.push_back("recording: " + error);
        else
            host_->console.host_message("recorded " + fs::absolute(path).string());
        return;
    }
    // A new file each time, never one that is there nor one that another
    // window is recording (its temporary file stands until it stops).
    fs::path path;
    std::error_code error_code;
    for (int number = 1; path.empty() || fs::exists(fs::symlink_status(path, error_code)) ||
                         atomic_file::writer_holds(path);
         ++number)
        path = fmt::format("padtrail-live-recording-{}.txt", number);
    // A recording started now starts from the game state and the settings of now.
    if (!recorder_.start(path,
                         fmt::format("# recorded by padtrail-live from tick {}; replay with "
                                     "padtrail-host --screen {}x{}\n",
                                     ticks_, options_.size.X, options_.size.Y),
                         error)) {
        host_->console.host_message("recording: cannot write " + path.string() + ": " + error);
        return;
    }
    record_state();
    host_->console.host_message("recording to " + fs::absolute(path).string());
}

void LiveApp::run_console_line(const std::string& line) {
    running_console_line_ = true;
    host_->console.execute(line);
    running_console_line_ = false;
    recorder_.console(line);
}

void LiveApp::record_state() {
    if (!recorder_.recording())
        return;
    const host::Game& game = host_->game;
    recorder_.line(std::string("mode ") + host::mode_name(game.mode));
    recorder_.line(game.match_ended() ? "match ended" : "match running");
    recorder_.line(fmt::format("cars {}", game.car_count));
    recorder_.line(game.local_car_present ? "car local" : "car none");
    for (const std::string& name : host_->console.variable_names())
        if (name.starts_with("pdt_"))
            recorder_.console(name + " \"" + host_->console.variable(name)->value() + "\"");
}

bool LiveApp::write_screenshot() {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    host::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height);
    std::vector<std::uint32_t> rows(image.pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    for (int y = 0; y < height; ++y)  // OpenGL's first row is the bottom one
        for (int x = 0; x < width; ++x)
            image.pixels[std::size_t(y) * width + x] =
                rows[std::size_t(height - 1 - y) * width + x] | 0xFF000000u;
    std::string bytes, error;
    if (!host::encode_png(image, bytes, error)) {
        failures_.push_back("--screenshot: cannot make the picture: " + error);
        screenshot_.abandon();
        return false;
    }
    screenshot_.write(bytes);
    if (!screenshot_.commit()) {
        failures_.push_back("--screenshot: cannot write " +
                            tools::printable(options_.screenshot->string()) + ": " +
                            screenshot_.failure());
        return false;
    }
    return true;
}

// ============================================================================
// The program
// ============================================================================

int run(const std::vector<std::string>& args, const std::string& program_dir, std::ostream& out,
        std::ostream& err) {
    Options options;
    const fs::path default_plugin = tools::default_module(program_dir);
    if (const int status = parse_options(args, default_plugin, options, out, err))
        return status < 0 ? 0 : status;
    LiveApp app(options, out, err);
    return app.run();
}

}  // namespace padtrail_live

// What padtrail-live plays: input ticks, replayed directives, console lines,
// the plugin's loads, each recorded as it is played.
#include "live_player.h"

#include <fmt/format.h>

#include <cstdlib>

#include "SettingsTable.h"
#include "numbered_file.h"
#include "pre_run_check.h"

namespace padtrail_live {

namespace fs = std::filesystem;
using script::Directive;

LivePlayer::LivePlayer(fs::path module, std::optional<fs::path> record, Say say)
    : record_(std::move(record)), say_(std::move(say)), plugin_(std::move(module)) {}

void LivePlayer::create_host(const fs::path& data, Vector2 screen) {
    host_ = std::make_unique<host::Host>(data);
    host_->game.screen_size = screen;
    host_->game.mode = host::GameMode::training;
    host_->game.set_match_ended(false);
    host_->game.local_car_present = true;
    host_->game.car_count = 1;
    host_->console.on_change = [this](const std::string& name, const std::string& value) {
        if (!running_console_line_)
            recorder_.write(
                Directive{.kind = Directive::Kind::console, .text = name + " \"" + value + "\""});
    };
}

void LivePlayer::play(const Directive& d) {
    running_console_line_ = d.kind == Directive::Kind::console;
    const bool played = script::play(d, *host_, *this);
    running_console_line_ = false;
    if (played)
        recorder_.write(d);
}

bool LivePlayer::ticked(const Directive& d, int) {
    last_stick_ = Stick{d.steer, d.pitch, d.jump};
    ++ticks_;
    return true;
}

// The window draws its own frames.
bool LivePlayer::frame(const Directive&) {
    return true;
}

// A load that fails is not recorded; the console says why.
bool LivePlayer::load() {
    if (load_module())
        return true;
    say_(plugin_.failure());
    return false;
}

void LivePlayer::unload() {
    plugin_.unload(*host_);
}

// One tick: the script's, while one is replayed (directives that take no time
// run at once, a `tick` line gives this tick its input, a `wait` lets its time
// pass), then the devices'.
void LivePlayer::input_tick(InputDevices& devices, bool keyboard_free) {
    for (Directive d; replay_.next(d);) {
        play(d);
        if (d.kind == Directive::Kind::tick || d.kind == Directive::Kind::wait)
            return;
    }
    const Stick stick = devices.tick(kTickSeconds, keyboard_free);
    ticked_at_ = Clock::now();
    if (stick.steer != device_stick_.steer || stick.pitch != device_stick_.pitch)
        stick_changed_at_ = ticked_at_;
    device_stick_ = stick;
    play(Directive{.kind = Directive::Kind::tick,
                   .steer = stick.steer,
                   .pitch = stick.pitch,
                   .jump = stick.jump});
}

bool LivePlayer::load_module() {
    if (!plugin_.load(*host_))
        return false;
    told_screen_ = host_->game.screen_size;
    return true;
}

bool LivePlayer::reload() {
    if (plugin_.plugin())
        play(Directive{.kind = Directive::Kind::unload});
    if (!load_module())
        return false;
    recorder_.write(Directive{.kind = Directive::Kind::load});
    return true;
}

ViewSquare LivePlayer::view() const {
    auto value = [&](const char* name) {
        host::ConsoleVariable* variable = host_ ? host_->console.variable(name) : nullptr;
        return variable ? CVarWrapper(variable, 0).getIntValue()
                        : std::atoi(FindSetting(name)->defaultText);
    };
    const int size = value("pdt_size");
    return {value("pdt_posx"), value("pdt_posy"), size / 2, size};
}

bool LivePlayer::start_recording(std::string& error) {
    return !record_ || recorder_.start(*record_, error);
}

void LivePlayer::begin_recording() {
    recorder_.header(fmt::format("{}; replay with padtrail-host --screen {}x{}\n",
                                 script::kRecordingMark, told_screen_.X, told_screen_.Y));
    // The settings exist from here on: a recording holds them from its start.
    record_state();
}

bool LivePlayer::recording_asked() const {
    return recorder_.recording() && record_ && recorder_.path() == *record_;
}

void LivePlayer::record_state() {
    if (!recorder_.recording())
        return;
    for (const Directive& d : script::game_state(host_->game))
        recorder_.write(d);
    for (const std::string& name : host_->console.variable_names())
        if (name.starts_with("pdt_"))
            recorder_.write(
                Directive{.kind = Directive::Kind::console,
                          .text = name + " \"" + host_->console.variable(name)->value() + "\""});
}

void LivePlayer::toggle_recording(std::vector<std::string>& failures) {
    std::string error;
    if (recording_asked()) {
        // The whole session was asked for: a key pressed by habit never cuts it short.
        say_("--record is recording to " + fs::absolute(recorder_.path()).string() +
             " until the window closes; F9 starts no other");
        return;
    }
    if (recorder_.recording()) {
        const fs::path path = recorder_.path();
        if (!recorder_.stop(error)) {
            // Said now, as a start that fails is; and at exit, as it is lost.
            failures.push_back(command_line::cannot_write("recording", path, error));
            say_(failures.back());
        } else {
            say_("recorded " + fs::absolute(path).string());
        }
        return;
    }
    // A new file each time, never one that is there nor one that another
    // window is recording.
    const fs::path path = next_numbered_file("padtrail-live-recording-", ".txt");
    // A recording started now starts from the game state and the settings of now.
    if (!recorder_.start(path, error)) {
        say_("recording: cannot write " + path.string() + ": " + error);
        return;
    }
    recorder_.header(fmt::format("{} from tick {}; replay with padtrail-host --screen {}x{}\n",
                                 script::kRecordingMark, ticks_, told_screen_.X, told_screen_.Y));
    record_state();
    say_("recording to " + fs::absolute(path).string());
}

bool LivePlayer::stop_recording(std::string& failure) {
    const fs::path recorded = recorder_.path();
    const bool asked = recording_asked();
    std::string error;
    if (recorder_.stop(error))
        return true;
    failure = command_line::cannot_write(asked ? "--record" : "recording", recorded, error);
    return false;
}

}  // namespace padtrail_live

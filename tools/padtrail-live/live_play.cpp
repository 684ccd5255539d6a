// What padtrail-live plays: input ticks, replayed directives, console lines,
// the plugin's loads, each recorded as it is played.
#include <fmt/format.h>

#include "live_app.h"
#include "player.h"
#include "numbered_file.h"
#include "pre_run_check.h"

namespace padtrail_live {

namespace fs = std::filesystem;
using script::Directive;

void LiveApp::play(const Directive& d) {
    running_console_line_ = d.kind == Directive::Kind::console;
    const bool played = script::play(d, *host_, *this);
    running_console_line_ = false;
    if (played)
        recorder_.write(d);
}

bool LiveApp::ticked(const Directive& d, int) {
    last_stick_ = Stick{d.steer, d.pitch, d.jump};
    ++ticks_;
    return true;
}

// The window draws its own frames.
bool LiveApp::frame(const Directive&) {
    return true;
}

// A load that fails is not recorded; the console says why.
bool LiveApp::load() {
    if (load_module())
        return true;
    say(plugin_.failure());
    return false;
}

void LiveApp::unload() {
    plugin_.unload(*host_);
}

// One tick: the script's, while one is replayed (directives that take no time
// run at once, a `tick` line gives this tick its input, a `wait` lets its time
// pass), then the devices'. Ticks run whether or not the plugin is loaded.
void LiveApp::input_tick() {
    for (Directive d; replay_.next(d);) {
        play(d);
        if (d.kind == Directive::Kind::tick || d.kind == Directive::Kind::wait)
            return;
    }
    const Stick stick = devices_.tick(kTickSeconds, !windows_.typing());
    ticked_at_ = Clock::now();
    play(Directive{.kind = Directive::Kind::tick,
                   .steer = stick.steer,
                   .pitch = stick.pitch,
                   .jump = stick.jump});
}

// A load that fails is not recorded; the console says why.
bool LiveApp::load_module() {
    if (!plugin_.load(*host_))
        return false;
    told_screen_ = host_->game.screen_size;
    return true;
}

// F5: a developer rebuilds the module and sees the change at once. A module
// that cannot load leaves the window open, and F5 tries again.
void LiveApp::reload_plugin() {
    if (plugin_.plugin())
        play(Directive{.kind = Directive::Kind::unload});
    if (load_module()) {
        recorder_.write(Directive{.kind = Directive::Kind::load});
        notice("the module reloaded from disk");  // the plugin says so in the console
    } else {
        say(plugin_.failure() + " (F5 tries again)");
    }
}

void LiveApp::run_console_line(const std::string& line) {
    play(Directive{.kind = Directive::Kind::console, .text = line});
}

void LiveApp::record_state() {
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

void LiveApp::toggle_recording() {
    std::string error;
    if (recording_asked()) {
        // The whole session was asked for: a key pressed by habit never cuts it short.
        say("--record is recording to " + fs::absolute(recorder_.path()).string() +
            " until the window closes; F9 starts no other");
        return;
    }
    if (recorder_.recording()) {
        const fs::path path = recorder_.path();
        if (!recorder_.stop(error)) {
            // Said now, as a start that fails is; and at exit, as it is lost.
            failures_.push_back(command_line::cannot_write("recording", path, error));
            say(failures_.back());
        } else {
            say("recorded " + fs::absolute(path).string());
        }
        return;
    }
    // A new file each time, never one that is there nor one that another
    // window is recording.
    const fs::path path = next_numbered_file("padtrail-live-recording-", ".txt");
    // A recording started now starts from the game state and the settings of now.
    if (!recorder_.start(path, error)) {
        say("recording: cannot write " + path.string() + ": " + error);
        return;
    }
    recorder_.header(fmt::format("{} from tick {}; replay with padtrail-host --screen {}x{}\n",
                                 script::kRecordingMark, ticks_, told_screen_.X, told_screen_.Y));
    record_state();
    say("recording to " + fs::absolute(path).string());
}

}  // namespace padtrail_live

#pragma once
// What padtrail-live plays into the simulated host, and records as it plays:
// the input ticks (a replayed script's, else the devices'), console lines,
// the game's state, the plugin module's loads, and the F9 recordings.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input_devices.h"
#include "player.h"
#include "plugin_host.h"
#include "plugin_reload.h"
#include "session_writer.h"
#include "tick_clock.h"

namespace padtrail_live {

class LivePlayer : private script::Stage {
  public:
    using Clock = std::chrono::steady_clock;
    using Say = std::function<void(const std::string&)>;

    // `say`: what the program just did, for the console and the overlay.
    LivePlayer(std::filesystem::path module, std::optional<std::filesystem::path> record, Say say);
    LivePlayer(const LivePlayer&) = delete;
    LivePlayer& operator=(const LivePlayer&) = delete;

    // The host on `data`, in training with the local car, its screen
    // `screen`: every change of a variable recorded, whatever made it (the
    // saved settings loading, the settings page), but for the console lines
    // that are recorded as typed.
    void create_host(const std::filesystem::path& data, Vector2 screen);
    bool has_host() const { return host_ != nullptr; }
    // The host, as the player holds it: the window's parts change it.
    host::Host& host() const { return *host_; }
    void destroy_host() { host_.reset(); }
    void replay(std::vector<script::Directive> directives) {
        replay_ = Replay(std::move(directives));
    }
    bool replaying() const { return replay_.playing(); }

    // Loads the module, which learns the screen's size; false with
    // load_failure() set.
    bool load_module();
    host::LoadedPlugin* plugin() const { return plugin_.plugin(); }
    const std::string& load_failure() const { return plugin_.failure(); }
    // F5: a developer rebuilds the module and sees the change at once. False
    // with load_failure() set: the plugin stays unloaded.
    bool reload();
    // As the game closing, or an `unload` line: the plugin unloads and its
    // storage saves a last time.
    void unload() override;

    // Plays `d` and records it when it was played.
    void play(const script::Directive& d);
    void run_console_line(const std::string& line) {
        play(script::Directive{.kind = script::Directive::Kind::console, .text = line});
    }
    // One input tick: the script's, while one is replayed, else the devices'
    // stick read now. Ticks run whether or not the plugin is loaded.
    void input_tick(InputDevices& devices, bool keyboard_free);
    std::int64_t ticks() const { return ticks_; }
    const Stick& last_stick() const { return last_stick_; }
    // When the last input tick read the devices, and when one last read a
    // stick other than the tick before it read.
    Clock::time_point ticked_at() const { return ticked_at_; }
    Clock::time_point stick_changed_at() const { return stick_changed_at_; }
    // Where the plugin draws its view, from its settings (their defaults
    // before it has registered them).
    ViewSquare view() const;

    // The recording --record asked for, started before the window opens.
    bool start_recording(std::string& error);
    // Its first lines, once the plugin knows its screen: the header, the
    // game's state and every setting.
    void begin_recording();
    void record_frame() {
        recorder_.write(script::Directive{.kind = script::Directive::Kind::frame});
    }
    bool recording() const { return recorder_.recording(); }
    bool recording_asked() const;
    // F9: starts or stops a numbered recording; --record's goes on to the end.
    // A recording that could not be finished is added to `failures`.
    void toggle_recording(std::vector<std::string>& failures);
    // Ends the recording at exit; false with `failure` set.
    bool stop_recording(std::string& failure);

  private:
    bool ticked(const script::Directive& d, int index) override;
    bool frame(const script::Directive& d) override;
    bool load() override;
    // The game state and every setting, as a recording starts with them.
    void record_state();

    std::optional<std::filesystem::path> record_;
    Say say_;
    std::unique_ptr<host::Host> host_;
    PluginReload plugin_;
    Replay replay_;
    script::SessionWriter recorder_;
    Vector2 told_screen_;  // the screen the plugin was told of at its last load
    bool running_console_line_ = false;
    std::int64_t ticks_ = 0;
    Clock::time_point ticked_at_{};
    Clock::time_point stick_changed_at_{};
    Stick device_stick_;  // the devices' at the last tick
    Stick last_stick_;    // at the last tick
};

}  // namespace padtrail_live

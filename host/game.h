#pragma once
// The simulated game: a deterministic clock, the kind of game being played,
// the cars, and everything plugins hook into it (input event hooks, drawables,
// timeouts).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/gamewrapper.h"
#include "canvas_recorder.h"

namespace host {

enum class GameMode { menu, training, offline, online };

// The mode as session scripts name it.
inline const char* mode_name(GameMode mode) {
    switch (mode) {
    case GameMode::menu:
        return "menu";
    case GameMode::training:
        return "training";
    case GameMode::offline:
        return "offline";
    case GameMode::online:
        return "online";
    }
    return "menu";
}

inline constexpr const char* kVehicleInputEvent = "Function TAGame.Car_TA.SetVehicleInput";
inline constexpr double kTickSeconds = 1.0 / 120.0;

class SimulatedCar final : public hostapi::CarBackend {
  public:
    ControllerInput GetInput() override { return input; }
    ControllerInput input{};
};

class SimulatedGameEvent final : public hostapi::ServerBackend {
  public:
    unsigned long GetbMatchEnded() override { return match_ended ? 1 : 0; }
    bool match_ended = false;
};

class Game {
  public:
    Game();

    // State the host reports.
    GameMode mode = GameMode::menu;
    bool local_car_present = false;
    int car_count = 0;              // cars the input event fires for
    ControllerInput local_input{};  // the local car's controls this tick
    Vector2 screen_size{1920, 1080};
    void set_match_ended(bool ended) { game_event_.match_ended = ended; }
    bool match_ended() const { return game_event_.match_ended; }

    // One input tick: the clock advances by 1/120 s, due timeouts run, then the
    // input event fires once per car in the game, with that car.
    void tick();
    // Time passes without input; due timeouts run.
    void advance(double seconds);
    // One frame: every drawable is called with a fresh canvas.
    Frame frame();
    // Seconds of game time since the host started.
    double clock() const { return clock_; }

    // Answers to GameWrapper's questions.
    bool is_in_game() const { return mode == GameMode::training || mode == GameMode::offline; }
    bool is_in_online_game() const { return mode == GameMode::online; }
    bool is_in_custom_training() const { return mode == GameMode::training; }
    CarWrapper local_car();
    ServerWrapper online_game();
    ServerWrapper game_event_as_server();

    // Registrations, by owner.
    void hook(hostapi::Owner owner, std::string event,
              std::function<void(CarWrapper, void*, std::string)> callback);
    void add_drawable(hostapi::Owner owner, std::function<void(CanvasWrapper)> callback);
    void remove_drawables(hostapi::Owner owner);
    void set_timeout(hostapi::Owner owner, GameWrapper* game, double seconds,
                     std::function<void(GameWrapper*)> callback);
    void withdraw(hostapi::Owner owner);

  private:
    struct Hook {
        hostapi::Owner owner;
        std::string event;
        std::function<void(CarWrapper, void*, std::string)> callback;
    };
    struct Drawable {
        hostapi::Owner owner;
        std::function<void(CanvasWrapper)> callback;
    };
    struct Timeout {
        hostapi::Owner owner;
        GameWrapper* game;
        double due;
        std::uint64_t order;
        std::function<void(GameWrapper*)> callback;
    };

    void run_due_timeouts();
    SimulatedCar& car(int index);

    double clock_ = 0;
    std::int64_t next_frame_ = 0;
    std::uint64_t next_timeout_ = 0;
    SimulatedGameEvent game_event_;
    std::vector<std::unique_ptr<SimulatedCar>> cars_;
    std::vector<std::shared_ptr<Hook>> hooks_;
    std::vector<std::shared_ptr<Drawable>> drawables_;
    std::vector<Timeout> timeouts_;
};

}  // namespace host

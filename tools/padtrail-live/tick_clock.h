#pragma once
// Fixed-step time: input ticks at 120 a second of real time, however fast
// the frames come, frames at a steady rate, and a session script replayed at
// the ticks' pace.
#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include "session_script.h"

namespace padtrail_live {

inline constexpr double kTickSeconds = 1.0 / 120.0;

class TickClock {
  public:
    using Clock = std::chrono::steady_clock;

    void start(Clock::time_point now) { last_time_ = now; }
    // The moment the next tick is due, when the loop wakes to read the
    // devices for it; while paused, none (the far future) unless a step was
    // asked for.
    Clock::time_point next_tick_at() const;
    // The ticks real time asks for since the last call; while paused none,
    // but for the one asked for by step(). `exactly`: that many instead (tests).
    int due(Clock::time_point now, std::optional<int> exactly = std::nullopt);
    bool paused() const { return paused_; }
    void toggle_pause() { paused_ = !paused_; }
    // One tick while paused.
    void step() {
        if (paused_)
            step_once_ = true;
    }

  private:
    Clock::time_point last_time_{};
    double debt_ = 0;
    bool paused_ = false;
    bool step_once_ = false;
};

// When each frame is due at `fps` a second: a period after the last one was
// due, so a late frame is made up by the next; one that fell more than a
// period behind starts the count again from now rather than racing to catch
// up.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    void start(Clock::time_point now) { due_ = now; }
    // The frame due was made at `now`: the next frame's moment, at or before
    // `now` when it is already due.
    Clock::time_point next(Clock::time_point now, int fps);
    // When the next frame is due.
    Clock::time_point due() const { return due_; }

  private:
    Clock::time_point due_{};
};

// A script played in real time, tick by tick.
class Replay {
  public:
    explicit Replay(std::vector<script::Directive> directives = {})
        : directives_(std::move(directives)) {}

    // What this tick plays next: directives that take no time (a console
    // line, a change of the game's state, unload, load) come one by one; the
    // tick ends with a tick of the script's input or a tick's worth of a wait.
    // False when the script has ended, and this tick is the devices'.
    bool next(script::Directive& d);
    bool playing() const;

  private:
    // Less than this of a wait is rounding, not time: 0.025 s is three ticks.
    static constexpr double kWaitCrumb = 1e-9;

    std::vector<script::Directive> directives_;
    std::size_t next_ = 0;
    int ticks_left_ = 0;
    // A wait passes in whole ticks; what it overshot is taken from the next
    // one, so the game's clock follows the script's within a tick.
    double wait_left_ = 0;
};

}  // namespace padtrail_live

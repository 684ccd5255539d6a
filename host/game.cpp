/*
 * Runs the simulated game on a clock that moves only when tick or advance is called, so the same
 * calls give the same times. Plugins leave hooks, drawables and timeouts here under an owner, and
 * withdraw drops all three for that owner. Both tick and advance move the clock first and then run
 * the timeouts that have come due; tick goes on to fire the input event for the cars. Drawables
 * run only from frame, which leaves the clock alone.
 */
#include "game.h"

#include <algorithm>

namespace host {

Game::Game() = default;

// Grows the list until `index` exists, so car(2) on an empty list makes cars 0, 1 and 2. The cars
// sit behind unique_ptr so that growth does not move them and a CarWrapper keeps pointing at its
// car. `index` must not be negative.
SimulatedCar& Game::car(int index) {
    while (static_cast<int>(cars_.size()) <= index)
        cars_.push_back(std::make_unique<SimulatedCar>());
    return *cars_[index];
}

CarWrapper Game::local_car() {
    if (!local_car_present)
        return CarWrapper();
    SimulatedCar& local = car(0);
    // Copied here as well as in tick, so a plugin asking between ticks reads the current controls.
    local.input = local_input;
    return CarWrapper(&local);
}

ServerWrapper Game::online_game() {
    return is_in_online_game() ? ServerWrapper(&game_event_) : ServerWrapper();
}

// Shares one event object with online_game, split by mode: in training this gives the event and
// online_game a default wrapper, when online the reverse, and in the menu both give the default.
ServerWrapper Game::game_event_as_server() {
    return is_in_game() ? ServerWrapper(&game_event_) : ServerWrapper();
}

void Game::tick() {
    clock_ += kTickSeconds;
    run_due_timeouts();
    // Car 0 is the local car when there is one; the others drive with no input.
    // A snapshot of the hooks: a callback may register or withdraw hooks.
    const auto hooks = hooks_;
    // The copied shared pointers keep a hook's callable alive until the tick ends, even if a
    // callback withdraws it.
    for (int i = 0; i < car_count; ++i) {
        SimulatedCar& fired = car(i);
        fired.input = (i == 0 && local_car_present) ? local_input : ControllerInput{};
        for (const auto& hook : hooks)
            if (hook->event == kVehicleInputEvent)
                hook->callback(CarWrapper(&fired), nullptr, hook->event);
    }
}

void Game::advance(double seconds) {
    // A negative or NaN step fails this test and leaves the clock as it was, so time never runs
    // backwards.
    if (seconds > 0)
        clock_ += seconds;
    run_due_timeouts();
}

Frame Game::frame() {
    Frame frame;
    frame.index = next_frame_++;
    CanvasRecorder recorder(frame);
    const auto drawables = drawables_;
    for (const auto& drawable : drawables)
        drawable->callback(CanvasWrapper(&recorder));
    return frame;
}

void Game::run_due_timeouts() {
    // Earliest first, then in the order they were set; one that sets another
    // due now has it run in the same pass.
    for (;;) {
        // The scan starts over after every callback, since a callback may add or remove timeouts
        // and so invalidate iterators. The 1e-6 allows for rounding: twelve steps of 1/120 may add
        // up to slightly less than 0.1, and a timeout due at 0.1 still runs on the twelfth tick.
        auto due = timeouts_.end();
        for (auto it = timeouts_.begin(); it != timeouts_.end(); ++it)
            if (it->due <= clock_ + 1e-6 && (due == timeouts_.end() || it->due < due->due ||
                                             (it->due == due->due && it->order < due->order)))
                due = it;
        if (due == timeouts_.end())
            return;
        // Moved out and erased before the call, so the callback can change the list freely and its
        // timeout cannot run twice.
        Timeout timeout = std::move(*due);
        timeouts_.erase(due);
        timeout.callback(timeout.game);
    }
}

void Game::hook(hostapi::Owner owner, std::string event,
                std::function<void(CarWrapper, void*, std::string)> callback) {
    hooks_.push_back(std::make_shared<Hook>(Hook{owner, std::move(event), std::move(callback)}));
}

void Game::add_drawable(hostapi::Owner owner, std::function<void(CanvasWrapper)> callback) {
    drawables_.push_back(std::make_shared<Drawable>(Drawable{owner, std::move(callback)}));
}

void Game::remove_drawables(hostapi::Owner owner) {
    std::erase_if(drawables_, [owner](const auto& drawable) { return drawable->owner == owner; });
}

void Game::set_timeout(hostapi::Owner owner, GameWrapper* game, double seconds,
                       std::function<void(GameWrapper*)> callback) {
    const double delay = seconds > 0 ? seconds : 0;  // NaN too
    // The growing order number settles ties between timeouts due at the same moment.
    timeouts_.push_back({owner, game, clock_ + delay, next_timeout_++, std::move(callback)});
}

void Game::withdraw(hostapi::Owner owner) {
    std::erase_if(hooks_, [owner](const auto& hook) { return hook->owner == owner; });
    remove_drawables(owner);
    std::erase_if(timeouts_, [owner](const Timeout& timeout) { return timeout.owner == owner; });
}

}  // namespace host

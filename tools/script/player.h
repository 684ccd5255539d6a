#pragma once
// The one player of a session script's directives, the same in padtrail-host
// and padtrail-live: what a directive does to the simulated host here, and
// what each program does its own way (a frame's pictures, the module's loads)
// through its Stage.
#include <vector>

#include "plugin_host.h"
#include "session_script.h"

namespace script {

// What a program does its own way while a script plays.
class Stage {
  public:
    virtual ~Stage() = default;
    // After input tick `index` (from 0) of the tick directive `d`; false
    // stops the directive there.
    virtual bool ticked(const Directive& d, int index) = 0;
    // One frame of the frame directive `d` (a `frame N` line is N of them);
    // false stops the directive there.
    virtual bool frame(const Directive& d) = 0;
    // Loads the plugin module; false when it did not load.
    virtual bool load() = 0;
    virtual void unload() = 0;
};

// Plays `d` on `host`: each of its input ticks runs with its input, a wait
// lets its time pass, a console line runs, the game's state (mode, match,
// local car, cars) changes, and frames, loads and unloads go to `stage`.
// False when the stage stopped it or the module did not load.
bool play(const Directive& d, host::Host& host, Stage& stage);

// The directives that set the game's state as it is now: mode, match, cars,
// local car. A recording starts with them.
std::vector<Directive> game_state(const host::Game& game);

}  // namespace script

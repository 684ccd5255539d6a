#pragma once
// What a session script's directive does to the simulated host, the same in
// padtrail-host and padtrail-live.
#include <vector>

#include "plugin_host.h"
#include "session_script.h"

namespace script {

// Runs `d` on `host`: a tick runs once with its input (a `tick N` line is N
// of them), a wait lets its time pass, a console line runs, the game's state
// (mode, match, local car, cars) changes. True when done; false for frame,
// unload and load, which each program runs its own way (its pictures, its
// module).
bool apply(const Directive& d, host::Host& host);

// The directives that set the game's state as it is now: mode, match, cars,
// local car. A recording starts with them.
std::vector<Directive> game_state(const host::Game& game);

}  // namespace script

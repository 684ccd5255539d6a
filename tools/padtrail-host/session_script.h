#pragma once
// Session scripts: one directive per line, read and checked whole before
// anything runs.
#include <optional>
#include <string>
#include <vector>

#include "game.h"

namespace padtrail_host {

struct Directive {
    enum class Kind { tick, wait, frame, console, mode, match, car, cars, unload, load };
    Kind kind = Kind::tick;
    int line = 0;        // in the script, from 1
    int count = 1;       // tick, frame, cars
    float steer = 0;     // tick
    float pitch = 0;     // tick
    bool jump = false;   // tick
    double seconds = 0;  // wait
    std::string text;    // console
    host::GameMode mode = host::GameMode::menu;
    bool flag = false;  // match ended; local car present
};

struct ScriptError {
    int line;
    std::string message;
};

// Parses `text`; the first error ends the reading.
std::vector<Directive> parse_script(const std::string& text, std::optional<ScriptError>& error);

// The built-in demo: a few seconds of smooth stick motion with two jumps, and
// frames taken live and frozen.
std::vector<Directive> demo_session();

}  // namespace padtrail_host

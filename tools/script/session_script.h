#pragma once
// Session scripts: one directive per line, read and checked whole before
// anything runs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game.h"

namespace script {

// Counts as long as `wait`'s longest pause, 1,000,000 s: ticks at 120 and
// frames at 60 a second.
inline constexpr int kMaxTicks = 120'000'000;
inline constexpr int kMaxFrames = 60'000'000;
// A script is read whole before it runs; a larger file is refused.
inline constexpr std::size_t kMaxScriptBytes = 16 << 20;

struct Directive {
    enum class Kind { tick, wait, frame, console, mode, match, car, cars, unload, load };
    Kind kind = Kind::tick;
    int line = 0;        // in the script, from 1
    int count = 1;       // tick, frame, cars
    bool still = true;   // frame: also written as a picture (else only animated)
    std::string name{};  // frame: the picture's name, cropped to the view (else frame-NNNNNN)
    float steer = 0;     // tick
    float pitch = 0;     // tick
    bool jump = false;   // tick
    double seconds = 0;  // wait
    std::string text{};  // console
    host::GameMode mode = host::GameMode::menu;
    bool flag = false;  // match ended; local car present
};

struct ScriptError {
    int line;
    std::string message;
};

// Reads and parses the script at `path`. False with `message` set, ready to
// show (`FILE:LINE: what is wrong`, or why the file cannot be read).
bool load_script(const std::filesystem::path& path, std::vector<Directive>& directives,
                 std::string& message);

// Parses `text`; the first error ends the reading.
std::vector<Directive> parse_script(const std::string& text, std::optional<ScriptError>& error);

}  // namespace script

#pragma once
// Session scripts: one directive per line, read and checked whole before
// anything runs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game.h"

namespace padtrail_host {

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
    std::string name;    // frame: the picture's name, cropped to the view (else frame-NNNNNN)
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

// Reads and parses the script at `path`. False with `message` set, ready to
// show (`FILE:LINE: what is wrong`, or why the file cannot be read).
bool load_script(const std::filesystem::path& path, std::vector<Directive>& directives,
                 std::string& message);

// Parses `text`; the first error ends the reading.
std::vector<Directive> parse_script(const std::string& text, std::optional<ScriptError>& error);

// The built-in demo: a few seconds of smooth stick motion showing each feature
// once, in order: the live trail, the view frozen after a jump, the freeze
// running out, a longer history, other colours. Its named stills are
// `kDemoStills`.
std::vector<Directive> demo_session();

struct DemoStill {
    const char* name;
    const char* shows;
};
inline constexpr DemoStill kDemoStills[] = {
    {"live", "the live trail: the newest sample brightest, older ones fading"},
    {"frozen", "frozen after a jump: the samples before it, after it, and the jump itself"},
    {"long-history", "live again, with a longer history (pdt_history_length 0.5)"},
    {"colours", "the live trail in colours of its own (pdt_color_default_start and _end)"},
};

}  // namespace padtrail_host

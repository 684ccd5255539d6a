#pragma once
// padtrail-live's command line.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "browser_source.h"
#include "input_devices.h"
#include "common_options.h"

namespace padtrail_live {

// Without --fps, frames come at the display's refresh rate, at most this many
// a second (and this many where the system does not say its rate).
inline constexpr int kMostFpsByDefault = 60;

// As small as the ordinary window gets: the status bar wraps to it.
inline constexpr Vector2 kSmallestWindow{320, 240};

struct Options : command_line::CommonOptions {
    Vector2 size{1280, 720};
    bool size_given = false;  // --size: over the size the window was left at
    std::optional<int> fps;   // frames a second; otherwise the display's rate
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    std::optional<std::filesystem::path> screenshot;
    int frames = 0;  // with --screenshot: after this many frames
    bool stats = false;
    bool list_controllers = false;
    StickAxes axes;                         // a plain joystick's, for the stick
    std::optional<std::string> controller;  // the one to use: an index or a part of a name
    std::optional<int> jump_button;
    bool settings_window = false;  // open at start
    bool legend = false;           // open at start
    bool overlay = false;          // start as the overlay, whatever was kept
    // 0xAARRGGBB behind the view: the window shows its colour (the default's
    // where it is transparent); an alpha below 0xFF makes screenshots of the
    // view over it, with alpha.
    std::optional<std::uint32_t> background;
    std::optional<ServeAddress> serve;  // the browser source
};

// 0 to go on; -1 when --help or --version answered; otherwise 2, with the
// reason on `err`.
int parse_options(const std::vector<std::string>& args, const std::filesystem::path& default_plugin,
                  Options& options, std::ostream& out, std::ostream& err);

}  // namespace padtrail_live

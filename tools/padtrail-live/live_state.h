#pragma once
// What padtrail-live keeps of its window between sessions, in the data
// folder beside the plugin's settings: whether it was the overlay, where the
// overlay stood, the ordinary window's place and size, the colour behind the
// view, whether the keys have been looked at, the controller chosen and the
// button each controller jumps with. A plain text file
// of `name value` lines; a line it does not know is kept as it is and written
// back, so an older program reads a newer file and leaves it whole.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device_id.h"

namespace padtrail_live {

struct WindowPosition {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPosition&) const = default;
};

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct LiveState {
    bool overlay = false;
    std::optional<WindowPosition> overlay_position;
    std::optional<WindowPosition> window_position;  // the ordinary window's
    std::optional<WindowSize> window_size;
    std::optional<std::uint32_t> background;  // 0xAARRGGBB
    bool keys_seen = false;
    // The controller chosen (by --controller or the key that steps through
    // them), and its name for the status bar while it is not plugged in.
    std::optional<DeviceId> controller;
    std::string controller_name;
    std::map<DeviceId, int> jump_buttons;  // bound with the key, per controller
    // Lines of a newer program (or the player's comments), in their order.
    std::vector<std::string> other_lines;
    bool operator==(const LiveState&) const = default;
};

inline constexpr const char* kLiveStateFile = "padtrail-live-window.txt";
// A handful of lines: a larger file is not one this program wrote.
inline constexpr std::uintmax_t kLargestStateFile = 64 * 1024;
// A window's place on a screen: X11 keeps it in 16 bits, and no desktop is
// larger. Beyond it, a place is not kept.
inline constexpr int kFarthestPlace = 32767;

// The state kept in `path`; `state` as it was when there is none. False with
// `error` set when the file is there but cannot be read.
bool load_state(const std::filesystem::path& path, LiveState& state, std::string& error);
// Replaces `path` whole with `state`. False with `error` set.
bool save_state(const std::filesystem::path& path, const LiveState& state, std::string& error);

// What goes in the file when this window changed `loaded` to `now` while
// another window on the same data folder may have written `on_disk`: what
// this one changed, over what the other kept (each controller's button on its
// own), so neither loses what it did.
LiveState merge_state(const LiveState& on_disk, const LiveState& loaded, const LiveState& now);

std::string format_state(const LiveState& state);
LiveState parse_state(const std::string& text);

}  // namespace padtrail_live

/*
 * Turns the window's kept state into lines of a name and its values, and back again. Loading reads
 * the file into text and parses it; saving formats the state and replaces the file whole. Between
 * the two, a merge lays one session's changes over what the file holds by then, so it needs the
 * state as loaded as well as the state now. Lines with unknown names are carried through, so a
 * save does not lose them.
 */
#include "live_state.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "atomic_file.h"
#include "background_colour.h"
#include "common_options.h"
#include "live_options.h"
#include "printable.h"

namespace padtrail_live {

namespace {

// A kept name is written as it was shown (printable text, its backslashes
// that start an escape doubled): read back as written, once, so it never
// grows from save to save. Anything else, a hand put there, is shown safely.
std::string kept_name(const std::string& text) {
    const std::string shown = messages::printable(text, 100);
    std::string undoubled;
    // Each pair of backslashes becomes one, taken from the left: four in a row give two, and three
    // also give two.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        undoubled += shown[i];
        if (shown[i] == '\\' && i + 1 < shown.size() && shown[i + 1] == '\\')
            ++i;
    }
    // Text that printable left alone, or changed only by doubling backslashes, is returned as it
    // was read, so the next save writes the same line again.
    return shown == text || undoubled == text ? text : shown;
}

}  // namespace

// An optional value that is not set gets no line, and so is still unset when read back. The
// controller's name comes last on its line because it may hold spaces: the parser takes everything
// after the place as the name.
std::string format_state(const LiveState& state) {
    std::string text = "# padtrail-live's window, kept between sessions\n";
    text += fmt::format("overlay {}\n", state.overlay ? 1 : 0);
    if (state.overlay_position)
        text += fmt::format("overlay_position {} {}\n", state.overlay_position->x,
                            state.overlay_position->y);
    if (state.window_position)
        text += fmt::format("window_position {} {}\n", state.window_position->x,
                            state.window_position->y);
    if (state.window_size)
        text +=
            fmt::format("window_size {} {}\n", state.window_size->width, state.window_size->height);
    if (state.background)
        text += "background " + command_line::background_text(*state.background) + "\n";
    text += fmt::format("keys_seen {}\n", state.keys_seen ? 1 : 0);
    if (state.controller)
        text += fmt::format("controller {} {} {}\n", state.controller->guid,
                            state.controller->place, state.controller_name);
    for (const auto& [device, button] : state.jump_buttons)
        text += fmt::format("jump_button {} {} {}\n", device.guid, device.place, button);
    // Unknown lines keep their order among themselves but end up below the known ones after a
    // save.
    for (const std::string& line : state.other_lines)
        text += line + "\n";
    return text;
}

namespace {

// A GUID as SDL writes it and a place in SDL's range; a line with anything
// else was not written by this program, and is passed over like a bad place.
bool read_device(std::istringstream& words, DeviceId& device) {
    // On success the stream stands just after the place, where the callers read on for the
    // controller's name or the button.
    if (!(words >> device.guid >> device.place))
        return false;
    return device.guid.size() == 32 &&
           std::all_of(device.guid.begin(), device.guid.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) &&
           device.place >= 0 && device.place <= kLargestDeviceNumber;
}

}  // namespace

// A three-way merge: a value counts as changed only where now differs from loaded, and then it
// wins over the file. If overlay was loaded as off, is still off here, and another window has
// since saved it as on, it stays on.
LiveState merge_state(const LiveState& on_disk, const LiveState& loaded, const LiveState& now) {
    // Starting from the file's state also keeps its unknown lines; those held in now are not
    // consulted.
    LiveState merged = on_disk;
    const auto take = [](auto& into, const auto& was, const auto& is) {
        if (is != was)
            into = is;
    };
    take(merged.overlay, loaded.overlay, now.overlay);
    take(merged.overlay_position, loaded.overlay_position, now.overlay_position);
    take(merged.window_position, loaded.window_position, now.window_position);
    take(merged.window_size, loaded.window_size, now.window_size);
    take(merged.background, loaded.background, now.background);
    take(merged.keys_seen, loaded.keys_seen, now.keys_seen);
    // The id and the name are taken together if either changed, so that the name saved never
    // belongs to a different controller.
    if (now.controller != loaded.controller || now.controller_name != loaded.controller_name) {
        merged.controller = now.controller;
        merged.controller_name = now.controller_name;
    }
    // Only buttons added or changed since loading are carried over. A device missing from now
    // keeps whatever entry the file has, so a merge removes none.
    for (const auto& [device, button] : now.jump_buttons) {
        const auto was = loaded.jump_buttons.find(device);
        if (was == loaded.jump_buttons.end() || was->second != button)
            merged.jump_buttons[device] = button;
    }
    return merged;
}

// A known name with bad values leaves its field as it was and is not kept as an unknown line, so
// the next save drops it. Where a name comes twice, the later good line wins; jump buttons do so
// for each device separately.
LiveState parse_state(const std::string& text) {
    LiveState state;
    std::istringstream lines(text);
    const auto place = [](int at) { return at >= -kFarthestPlace && at <= kFarthestPlace; };
    for (std::string line; std::getline(lines, line);) {
        // The file is read in binary, so a line ending in CRLF still has its carriage return here;
        // left in, it would be saved as part of a controller's name or an unknown line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "overlay") {
            int on = 0;
            if (words >> on)
                state.overlay = on == 1;
        } else if (name == "overlay_position") {
            WindowPosition at;
            if (words >> at.x >> at.y && place(at.x) && place(at.y))
                state.overlay_position = at;
        } else if (name == "window_position") {
            WindowPosition at;
            if (words >> at.x >> at.y && place(at.x) && place(at.y))
                state.window_position = at;
        } else if (name == "window_size") {
            WindowSize size;
            // Both sides must fit or the whole size is passed over: 319 by 240 is ignored, not
            // widened to 320.
            if (words >> size.width >> size.height && size.width >= kSmallestWindow.X &&
                size.height >= kSmallestWindow.Y && size.width <= command_line::kMaxScreenSide &&
                size.height <= command_line::kMaxScreenSide)
                state.window_size = size;
        } else if (name == "background") {
            std::string colour;
            if (words >> colour)
                state.background = command_line::parse_background(colour);
        } else if (name == "keys_seen") {
            int seen = 0;
            if (words >> seen)
                state.keys_seen = seen == 1;
        } else if (name == "controller") {
            DeviceId device;
            std::string rest;
            if (read_device(words, device)) {
                state.controller = device;
                // Skips the blanks before the name, then takes the rest of the line, inner spaces
                // included; with no name there, rest stays empty.
                std::getline(words >> std::ws, rest);
                state.controller_name = kept_name(rest);
            }
        } else if (name == "jump_button") {
            DeviceId device;
            int button = -1;
            if (read_device(words, device) && words >> button && button >= 0 &&
                button <= kLargestDeviceNumber)
                state.jump_buttons[device] = button;
        } else if (!line.starts_with("# padtrail-live's window") && !name.empty()) {
            state.other_lines.push_back(line);
        }
    }
    return state;
}

// A file that does not exist is a success that leaves the state as the caller filled it;
// keep_state relies on this by passing in a copy of what it last saved. A failure leaves the state
// untouched too.
bool load_state(const std::filesystem::path& path, LiveState& state, std::string& error) {
    std::error_code status_error;
    const auto status = std::filesystem::status(path, status_error);
    if (!std::filesystem::exists(status))
        return true;
    std::ifstream file;
    // A folder or a pipe is never opened, and so ends in the same error as a file that cannot be
    // opened.
    if (std::filesystem::is_regular_file(status))
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        error = "cannot read " + messages::printable(path.string());
        return false;
    }
    // Read no further than a state file can be: a huge one is no such file.
    std::string text(kLargestStateFile + 1, '\0');
    // A file shorter than the buffer sets the stream's fail bit, so the count of bytes read is
    // used, not the stream's state.
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    // The buffer has one byte to spare: a file of exactly the limit passes, and one byte more is
    // enough to refuse it.
    if (text.size() > kLargestStateFile) {
        error = fmt::format("cannot read {}: it is larger than {} KiB",
                            messages::printable(path.string()), kLargestStateFile / 1024);
        return false;
    }
    state = parse_state(text);
    return true;
}

// Nothing already in the file survives unless the state holds it, so keep_state merges before
// calling this.
bool save_state(const std::filesystem::path& path, const LiveState& state, std::string& error) {
    return atomic_file::replace_file(path, format_state(state), true, error);
}

}  // namespace padtrail_live

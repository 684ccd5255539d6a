/*
 * Turns the window's state into lines of text and back, and moves that text to and from disk.
 * Saving formats the state and hands the text to atomic_file; loading reads the whole file, then
 * parses it. A missing file counts as success and leaves the caller's state alone.
 */
#include "live_state.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "atomic_file.h"
#include "printable.h"

namespace padtrail_live {

std::string format_state(const LiveState& state) {
    std::string text = "# padtrail-live's window, kept between sessions\n";
    text += fmt::format("overlay {}\n", state.overlay ? 1 : 0);
    // Without a position no line is written, so parsing the text gives an empty optional again.
    if (state.overlay_position)
        text += fmt::format("overlay_position {} {}\n", state.overlay_position->x,
                            state.overlay_position->y);
    text += fmt::format("keys_seen {}\n", state.keys_seen ? 1 : 0);
    return text;
}

LiveState parse_state(const std::string& text) {
    LiveState state;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        if (name == "overlay") {
            int on = 0;
            if (words >> on)
                state.overlay = on == 1;
        } else if (name == "overlay_position") {
            WindowPosition at;
            // Both numbers must parse: `overlay_position 40` changes nothing, and of repeated
            // lines the last good one wins.
            if (words >> at.x >> at.y)
                state.overlay_position = at;
        } else if (name == "keys_seen") {
            int seen = 0;
            if (words >> seen)
                state.keys_seen = seen == 1;
        }
    }
    return state;
}

bool load_state(const std::filesystem::path& path, LiveState& state, std::string& error) {
    std::error_code status_error;
    const auto status = std::filesystem::status(path, status_error);
    if (!std::filesystem::exists(status))
        return true;
    std::ifstream file;
    // A folder is not opened, so it ends in the same error as a file that will not open.
    if (std::filesystem::is_regular_file(status))
        file.open(path, std::ios::binary);
    if (!file.is_open()) {
        error = "cannot read " + tools::printable(path.string());
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    state = parse_state(text.str());
    return true;
}

bool save_state(const std::filesystem::path& path, const LiveState& state, std::string& error) {
    return atomic_file::replace_file(path, format_state(state), true, error);
}

}  // namespace padtrail_live

#pragma once
// What padtrail-live keeps of its window in the data folder between sessions
// (live_state.h: the mode, the places and sizes, the colour, the controller
// and its jump), and the ordinary window's place and size to go back to from
// the overlay.
#include <SDL.h>

#include <filesystem>
#include <iosfwd>
#include <string>

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "input_devices.h"
#include "live_state.h"

namespace padtrail_live {

class KeptWindow {
  public:
    // Reads what the data folder keeps; a file that cannot be read is said on
    // `err`, and the window starts as it would the first time.
    void load(const std::filesystem::path& data, std::ostream& err);
    const std::filesystem::path& path() const { return path_; }
    LiveState& state() { return state_; }
    const LiveState& state() const { return state_; }

    // The ordinary window's, to go back to from the overlay and to start as.
    Vector2 normal_size;
    // Centred, as it would have opened, when it opened as the overlay.
    Vector2 normal_position{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};

    // Wherever the overlay is now: dragged there, or moved by the window
    // manager (its keys, its edges), which says so in no event SDL passes on
    // reliably.
    void remember_overlay_place(Vector2 at) {
        state_.overlay_position = WindowPosition{at.X, at.Y};
    }
    // The ordinary window as it is now.
    void remember_window_place(Vector2 size, Vector2 at);
    // Writes what changed, with the devices' choice and jumps; false with
    // `error` set. A run that ends by itself (a script's) writes nothing.
    bool keep(const InputDevices& devices, std::string& error);
    void keep_nothing() { keeps_ = false; }

  private:
    std::filesystem::path path_;
    LiveState state_;        // what is kept of the window
    LiveState saved_state_;  // as the file holds it
    bool keeps_ = true;
};

}  // namespace padtrail_live

#include "kept_window.h"

#include <ostream>

namespace padtrail_live {

void KeptWindow::load(const std::filesystem::path& data, std::ostream& err) {
    path_ = data / kLiveStateFile;
    std::string error;
    if (!load_state(path_, state_, error))
        err << "padtrail-live: " << error << " (the window starts as it would the first time)\n";
    saved_state_ = state_;
}

void KeptWindow::remember_window_place(Vector2 size, Vector2 at) {
    normal_size = size;
    normal_position = at;
    state_.window_size = WindowSize{size.X, size.Y};
    state_.window_position = WindowPosition{at.X, at.Y};
}

bool KeptWindow::keep(const InputDevices& devices, std::string& error) {
    state_.controller = devices.kept();
    state_.controller_name = devices.kept_name();
    state_.jump_buttons = devices.jump_buttons();
    if (!keeps_ || state_ == saved_state_)
        return true;
    // Another window on the same data folder may have kept its own since:
    // what this one changed goes over what the file holds now. A file that
    // cannot be read now is replaced, as it would have been at the start.
    LiveState on_disk = saved_state_;
    std::string ignored;
    load_state(path_, on_disk, ignored);
    if (!save_state(path_, merge_state(on_disk, saved_state_, state_), error))
        return false;
    saved_state_ = state_;
    return true;
}

}  // namespace padtrail_live

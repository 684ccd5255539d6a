/*
 * Resolves a device's jump button and captures a new one from the next press.
 */
#include "jump_binding.h"

namespace padtrail_live {

int JumpBinding::button_of(const DeviceId& device) const {
    if (session_)
        return *session_;
    const auto found = bound_.find(device);
    return found != bound_.end() ? found->second : 0;
}

bool JumpBinding::pressed(const DeviceId& device, int button) {
    if (!binding_ || *binding_ != device)
        return false;
    binding_.reset();
    binding_press_held_ = true;
    // A session button left set would hide the new binding, since button_of() returns it first.
    session_.reset();
    bound_[device] = button;
    just_bound_ = button;
    return true;
}

bool JumpBinding::jump(bool pressed, bool held) {
    // Once let go, the next press jumps.
    if (!held)
        binding_press_held_ = false;
    return !binding_press_held_ && (pressed || held);
}

}  // namespace padtrail_live

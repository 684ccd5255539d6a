#pragma once
// Which button jumps on each controller: the south button (a game
// controller's, by SDL's names; a plain joystick's first), --jump-button's
// for one session, or the one J bound for that device, kept between
// sessions. The press that binds is no jump of its own, until it is let go.
#include <map>
#include <optional>
#include <utility>

#include "device_id.h"

namespace padtrail_live {

class JumpBinding {
  public:
    void set_session_button(int button) { session_ = button; }
    void set_bound(std::map<DeviceId, int> buttons) { bound_ = std::move(buttons); }
    const std::map<DeviceId, int>& bound() const { return bound_; }
    int button_of(const DeviceId& device) const;

    // J: the next button `device` presses becomes its jump.
    void start(const DeviceId& device) { binding_ = device; }
    void stop() { binding_.reset(); }
    bool binding() const { return binding_.has_value(); }
    const std::optional<DeviceId>& binding_device() const { return binding_; }
    // A button `device` pressed: true when it bound the jump.
    bool pressed(const DeviceId& device, int button);
    // The button just bound, once.
    std::optional<int> take_just_bound() { return std::exchange(just_bound_, std::nullopt); }
    // Whether the jump is down: pressed since the last tick or held, but for
    // the press that bound it, until it is let go.
    bool jump(bool pressed, bool held);

  private:
    std::optional<int> session_;
    std::map<DeviceId, int> bound_;
    std::optional<DeviceId> binding_;
    std::optional<int> just_bound_;
    bool binding_press_held_ = false;
};

}  // namespace padtrail_live

#pragma once
// Where the stick comes from, and the rule of which device drives: whichever
// was used last of the controllers plugged in (every one SDL sees, or only
// the one chosen), the mouse dragged inside the plugin's view, and the
// keyboard. A controller is used by plugging it in, a button, or its stick
// pushed a quarter of its travel; the keyboard by a stick key; the mouse by
// a press in the view. Which button jumps, per controller.
#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_choice.h"
#include "jump_binding.h"
#include "keyboard_stick.h"
#include "mouse_stick.h"
#include "pad.h"
#include "report_rate.h"
#include "stick.h"

namespace padtrail_live {

class InputDevices {
  public:
    InputDevices() = default;
    ~InputDevices() { close(); }
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;
    // Lets go of the devices it holds; before SDL quits, which frees every
    // controller still open (closing one after that reads freed memory).
    void close();

    // Hot-plugging, the mouse, and jump presses. `mouse_free`: Dear ImGui does
    // not want the mouse (no window of the host under it); `keyboard_free`:
    // no text field has the keyboard.
    void handle(const SDL_Event& event, bool mouse_free, bool keyboard_free,
                const ViewSquare& view);
    // The stick for a tick `seconds` after the previous one. `keyboard_free`:
    // no text field has the keyboard. A jump pressed since the last tick
    // counts, also when it was released before this one, as games latch it;
    // the stick itself is read at the tick.
    Stick tick(double seconds, bool keyboard_free);
    // The device that drives: "controller: NAME", "joystick: NAME", "mouse"
    // or "keyboard".
    std::string device() const;
    // The events of one pump of SDL's follow.
    void begin_events() { reports_.begin_batch(); }
    // The reports a second of the controller that drives, 0 while its stick
    // is at rest; none when no controller drives.
    std::optional<int> report_rate() const;
    void set_axes(StickAxes axes) { axes_ = axes; }
    // --controller: the device to use, by its index in --list-controllers or
    // a part of its name; another is never taken instead. Before the first
    // frame.
    void choose(const std::string& device) { choice_.name(device); }
    // The device kept from an earlier session, used when --controller says
    // none; another is never taken instead. Before the first frame.
    void keep(std::optional<DeviceId> device, std::string name) {
        choice_.keep(std::move(device), std::move(name));
    }
    // What to keep for the next session: the device --controller or the step
    // found last, or the one kept before.
    const std::optional<DeviceId>& kept() const { return choice_.kept(); }
    const std::string& kept_name() const { return choice_.kept_name(); }
    // The next device SDL lists after the one in use, round to the first,
    // which is then the chosen one; what the status bar says of it.
    std::string next_device();

    // --jump-button: SDL's number of the button that jumps, for this session
    // (a game controller's by SDL's names, 0 the south button; a plain
    // joystick's own).
    void set_jump_button(int button) { jump_.set_session_button(button); }
    // The buttons bound per device, kept between sessions.
    void set_jump_buttons(std::map<DeviceId, int> buttons) { jump_.set_bound(std::move(buttons)); }
    const std::map<DeviceId, int>& jump_buttons() const { return jump_.bound(); }
    // The next button pressed on the device in use becomes its jump; false
    // with no device to bind.
    bool bind_jump();
    // The button just bound, once.
    std::optional<int> take_bound() { return jump_.take_just_bound(); }

  private:
    // Opens the device at `index` of SDL's list, if it is wanted and not
    // open yet; it then drives, plugged in to be used.
    void open(int index);
    // Every wanted device SDL lists, game controllers first.
    void open_wanted();
    void removed(SDL_JoystickID instance);
    Pad* driving_pad() const { return pad_drives_ ? driving_ : nullptr; }

    StickAxes axes_;
    DeviceChoice choice_;
    JumpBinding jump_;
    KeyboardStick keyboard_;
    MouseStick mouse_;
    std::vector<std::unique_ptr<Pad>> pads_;
    // The pad used last, and whether it drives (else the keyboard and the
    // mouse do: a drag in the view over the keys).
    Pad* driving_ = nullptr;
    bool pad_drives_ = false;
    bool jump_pressed_ = false;  // since the last tick
    ReportRate reports_;         // of the pad that drives
};

}  // namespace padtrail_live

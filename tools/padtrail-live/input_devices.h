#pragma once
// Where the stick comes from: whichever was used last of a controller (a game
// controller SDL maps, else a plain joystick; the one chosen, if one was;
// hot-plugged at any time), the mouse dragged inside the plugin's view, and
// the keyboard. Which button jumps, per controller.
#include <SDL.h>

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "device_id.h"

namespace padtrail_live {

struct Stick {
    float steer = 0;
    float pitch = 0;
    bool jump = false;
};

// The plugin's view square in window pixels, for the mouse.
struct ViewSquare {
    int centre_x = 200;
    int centre_y = 200;
    int half = 90;
    int size = 180;  // its edge: twice `half`, and one more when odd
};

// A plain joystick's axes for the stick (--axes X,Y): their numbers, and
// whether each is turned round.
struct StickAxes {
    int x = 0;
    bool invert_x = false;
    int y = 1;
    bool invert_y = false;
};
// "X,Y", a minus sign before a number turning that axis round ("0,-1");
// false for anything else.
bool parse_axes(const std::string& text, StickAxes& axes);

// SDL's GUID of the device at `index` in its list, as SDL writes it, and its
// name (a game controller's as SDL's mapping gives it), or null.
std::string guid_of(int index);
const char* name_of(int index);

class InputDevices {
  public:
    InputDevices() = default;
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    // Lets go of the devices it holds; before SDL quits.
    void close();
    InputDevices& operator=(const InputDevices&) = delete;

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
    void set_axes(StickAxes axes) { axes_ = axes; }
    // --controller: the device to use, by its index in --list-controllers or
    // a part of its name; another is never taken instead. Before the first
    // frame.
    void choose(const std::string& device) { named_ = device; }
    // The device kept from an earlier session, used when --controller says
    // none; another is never taken instead. Before the first frame.
    void keep(std::optional<DeviceId> device, std::string name) {
        kept_ = std::move(device);
        kept_name_ = std::move(name);
    }
    // What to keep for the next session: the device --controller or the step
    // found last, or the one kept before.
    const std::optional<DeviceId>& kept() const { return kept_; }
    const std::string& kept_name() const { return kept_name_; }
    // The next device SDL lists after the one in use, round to the first,
    // which is then the chosen one; what the status bar says of it.
    std::string next_device();

    // --jump-button: SDL's number of the button that jumps, for this session
    // (a game controller's by SDL's names, 0 the south button; a plain
    // joystick's own).
    void set_jump_button(int button) { session_jump_ = button; }
    // The buttons bound per device, kept between sessions.
    void set_jump_buttons(std::map<DeviceId, int> buttons) { jump_buttons_ = std::move(buttons); }
    const std::map<DeviceId, int>& jump_buttons() const { return jump_buttons_; }
    // The next button pressed on the device in use becomes its jump; false
    // with no device to bind.
    bool bind_jump();
    // The button just bound, once.
    std::optional<int> take_bound() { return std::exchange(bound_, std::nullopt); }

  private:
    void open_first_controller();
    bool open_device(int index);
    DeviceId id_of(int index) const;
    void drag_to(int x, int y, const ViewSquare& view);

    // Whichever was used last drives: a controller plugged in, its button
    // or a stick pushed a quarter of its travel; a stick key; the mouse in
    // the view.
    enum class Source { controller, keyboard, mouse };
    bool controller_drives() const {
        return (controller_ || joystick_) && last_used_ == Source::controller;
    }
    void close_joystick();
    Source last_used_ = Source::keyboard;
    SDL_GameController* controller_ = nullptr;
    SDL_JoystickID controller_id_ = -1;
    std::string controller_name_;
    // A device SDL does not map as a game controller (an arcade stick, a
    // wheel, an older pad), read through SDL's joystick interface when no
    // game controller is there: its axes as --axes says, its first button
    // the jump.
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID joystick_id_ = -1;
    StickAxes axes_;
    std::optional<std::string> named_;
    std::optional<DeviceId> kept_;
    std::string kept_name_;
    DeviceId open_id_;  // of the device in use
    std::optional<int> session_jump_;
    std::map<DeviceId, int> jump_buttons_;
    bool binding_ = false;
    std::optional<int> bound_;
    bool wanted(int index) const;
    // SDL's A, a game controller's south button, or a joystick's first.
    int jump_button() const;
    void button_down(int button);
    void bound(int button);
    bool jump(bool pressed, bool held);
    bool binding_press_held_ = false;
    bool dragging_ = false;
    bool mouse_jump_ = false;
    bool jump_pressed_ = false;  // since the last tick
    float mouse_steer_ = 0;
    float mouse_pitch_ = 0;
    float key_steer_ = 0;
    float key_pitch_ = 0;
    std::array<bool, SDL_NUM_SCANCODES> keys_held_{};
};

}  // namespace padtrail_live

#include "input_devices.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>  // std::exchange

#include "printable.h"

namespace padtrail_live {

namespace {

// Raw, with no dead zone: seeing the stick as it is is the point. SDL's axes
// run from -32768 to 32767.
float axis(Sint16 value) {
    return value < 0 ? static_cast<float>(value) / 32768.0f : static_cast<float>(value) / 32767.0f;
}

// Keys reach full travel in about a sixth of a second, so the trail shows
// values between -1 and 1, as a stick would.
constexpr float kKeyTravelPerSecond = 6.0f;

// A controller's stick pushed this far is the controller in use again; a
// stick left near its centre drifts by less, and takes nothing back.
constexpr int kTakesOverAt = 8192;

bool stick_key(SDL_Scancode key) {
    switch (key) {
    case SDL_SCANCODE_W:
    case SDL_SCANCODE_A:
    case SDL_SCANCODE_S:
    case SDL_SCANCODE_D:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_SPACE:
        return true;
    default:
        return false;
    }
}

float ramp(float value, float target, double seconds) {
    const float step = static_cast<float>(kKeyTravelPerSecond * seconds);
    if (value < target)
        return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

bool parse_axes(const std::string& text, StickAxes& axes) {
    const auto one = [](std::string_view part, int& number, bool& inverted) {
        inverted = !part.empty() && part.front() == '-';
        if (inverted)
            part.remove_prefix(1);
        if (part.empty() || part.size() > 3 ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        number = std::stoi(std::string(part));
        return number <= 255;
    };
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    StickAxes read;
    if (!one(std::string_view(text).substr(0, comma), read.x, read.invert_x) ||
        !one(std::string_view(text).substr(comma + 1), read.y, read.invert_y))
        return false;
    axes = read;
    return true;
}

// Relative to the view's centre, held to the unit square: each of a stick's
// axes runs from -1 to 1 on its own, and the keys reach the corners too, so
// the mouse goes as far as they do and no further, however far it is dragged.
void InputDevices::drag_to(int x, int y, const ViewSquare& view) {
    if (view.half <= 0) {
        mouse_steer_ = mouse_pitch_ = 0;
        return;
    }
    mouse_steer_ = std::clamp(static_cast<float>(x - view.centre_x) / view.half, -1.0f, 1.0f);
    mouse_pitch_ = std::clamp(static_cast<float>(y - view.centre_y) / view.half, -1.0f, 1.0f);
}

InputDevices::~InputDevices() {
    close();
}

// Before SDL quits: SDL frees every controller still open as it quits, and
// closing one after that reads freed memory (a crash on Windows).
void InputDevices::close() {
    if (controller_)
        SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    close_joystick();
}

void InputDevices::close_joystick() {
    if (joystick_)
        SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    joystick_id_ = -1;
}

std::string guid_of(int index) {
    char text[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof text);
    return text;
}

const char* name_of(int index) {
    return SDL_IsGameController(index) ? SDL_GameControllerNameForIndex(index)
                                       : SDL_JoystickNameForIndex(index);
}

// The device's GUID, and its place among those before it with the same GUID.
DeviceId InputDevices::id_of(int index) const {
    DeviceId id{guid_of(index), 0};
    for (int i = 0; i < index; ++i)
        if (guid_of(i) == id.guid)
            ++id.place;
    return id;
}

// The device --controller names (its index, or a part of its name in any
// case), else the one kept; without either, any.
bool InputDevices::wanted(int index) const {
    if (!named_)
        return !kept_ || id_of(index) == *kept_;
    if (!named_->empty() &&
        std::all_of(named_->begin(), named_->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return named_->size() < 9 && std::stoi(*named_) == index;
    const char* name = name_of(index);
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    return name && lower(name).find(lower(*named_)) != std::string::npos;
}

// A game controller through SDL's mapping, anything else as a plain joystick.
bool InputDevices::open_device(int index) {
    if (SDL_IsGameController(index)) {
        controller_ = SDL_GameControllerOpen(index);
        if (!controller_)
            return false;
        controller_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
        const char* name = SDL_GameControllerName(controller_);
        // A device names itself: shown so it cannot pass for other text,
        // and cut short, at a character's boundary, to fit the status bar.
        controller_name_ = name ? messages::printable(name, 60) : "game controller";
    } else {
        joystick_ = SDL_JoystickOpen(index);
        if (!joystick_)
            return false;
        joystick_id_ = SDL_JoystickInstanceID(joystick_);
        const char* name = SDL_JoystickName(joystick_);
        controller_name_ = name ? messages::printable(name, 60) : "joystick";
    }
    last_used_ = Source::controller;  // plugged in to be used
    open_id_ = id_of(index);
    // Chosen, not merely the first there: kept for the next session.
    if (named_ || kept_) {
        kept_ = open_id_;
        kept_name_ = controller_name_;
    }
    return true;
}

void InputDevices::open_first_controller() {
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i)
        if (SDL_IsGameController(i) && wanted(i))
            open_device(i);
    // None that SDL maps: the first plain joystick, nothing SDL sees left out.
    for (int i = 0; i < SDL_NumJoysticks() && !controller_ && !joystick_; ++i)
        if (!SDL_IsGameController(i) && wanted(i))
            open_device(i);
}

std::string InputDevices::next_device() {
    const int count = SDL_NumJoysticks();
    const SDL_JoystickID in_use = controller_ ? controller_id_ : joystick_ ? joystick_id_ : -1;
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (in_use >= 0 && SDL_JoystickGetDeviceInstanceID(i) == in_use)
            current = i;
    close();
    binding_ = false;
    named_.reset();  // the step is the choice now, over --controller's
    for (int step = 1; step <= count; ++step) {
        const int index = (current + step) % count;
        if (open_device(index)) {
            kept_ = open_id_;
            kept_name_ = controller_name_;
            return device();
        }
    }
    return "no controller is connected";
}

int InputDevices::jump_button() const {
    if (session_jump_)
        return *session_jump_;
    const auto bound = jump_buttons_.find(open_id_);
    return bound != jump_buttons_.end() ? bound->second : 0;
}

bool InputDevices::bind_jump() {
    binding_ = controller_ || joystick_;
    return binding_;
}

// A button of the device in use, by the number SDL gives it (a game
// controller's by SDL's names): it binds the jump, or may be the jump.
void InputDevices::button_down(int button) {
    last_used_ = Source::controller;
    if (binding_)
        bound(button);
    else if (button == jump_button())
        jump_pressed_ = true;
}

// The press that binds is no jump of its own, until it is let go.
bool InputDevices::jump(bool pressed, bool held) {
    if (!held)
        binding_press_held_ = false;
    return !binding_press_held_ && (pressed || held);
}

void InputDevices::bound(int button) {
    binding_ = false;
    binding_press_held_ = true;
    session_jump_.reset();
    jump_buttons_[open_id_] = button;
    bound_ = button;
}

void InputDevices::handle(const SDL_Event& event, bool mouse_free, bool keyboard_free,
                          const ViewSquare& view) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // From the events, not SDL's keyboard state: SDL lets every held key
        // go with an event when the window loses the keyboard, and a key
        // pushed as an event is held as a typed one is. SDL's scancodes lie
        // in the array already: the bounds only guard it.
        if (event.key.keysym.scancode >= 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES)
            keys_held_[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
        if (event.type == SDL_KEYDOWN && keyboard_free && !event.key.repeat &&
            stick_key(event.key.keysym.scancode))
            last_used_ = Source::keyboard;
        if (event.type == SDL_KEYDOWN && keyboard_free && !event.key.repeat &&
            event.key.keysym.scancode == SDL_SCANCODE_SPACE)
            jump_pressed_ = true;
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (controller_ && event.caxis.which == controller_id_ &&
            (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
             event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) &&
            std::abs(event.caxis.value) >= kTakesOverAt)
            last_used_ = Source::controller;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (controller_ && event.cbutton.which == controller_id_)
            button_down(event.cbutton.button);
        break;
    case SDL_JOYAXISMOTION:
        if (joystick_ && event.jaxis.which == joystick_id_ &&
            (event.jaxis.axis == axes_.x || event.jaxis.axis == axes_.y) &&
            std::abs(event.jaxis.value) >= kTakesOverAt)
            last_used_ = Source::controller;
        break;
    case SDL_JOYBUTTONDOWN:
        if (joystick_ && event.jbutton.which == joystick_id_)
            button_down(event.jbutton.button);
        break;
    case SDL_JOYDEVICEADDED:
        // A game controller's own event comes too, and opens it.
        if (!controller_ && !joystick_ && !SDL_IsGameController(event.jdevice.which))
            open_first_controller();
        break;
    case SDL_JOYDEVICEREMOVED:
        if (joystick_ && event.jdevice.which == joystick_id_) {
            close_joystick();
            open_first_controller();
        }
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (!controller_ && !joystick_)
            open_first_controller();
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (controller_ && event.cdevice.which == controller_id_) {
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
            controller_id_ = -1;
            open_first_controller();
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (!mouse_free)
            break;
        if (event.button.button == SDL_BUTTON_LEFT) {
            const int dx = event.button.x - view.centre_x, dy = event.button.y - view.centre_y;
            if (std::abs(dx) <= view.half && std::abs(dy) <= view.half) {
                dragging_ = true;
                last_used_ = Source::mouse;
                drag_to(event.button.x, event.button.y, view);
            }
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            mouse_jump_ = true;
            jump_pressed_ = true;
            last_used_ = Source::mouse;
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            dragging_ = false;
            mouse_steer_ = mouse_pitch_ = 0;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            mouse_jump_ = false;
        }
        break;
    case SDL_MOUSEMOTION:
        if (dragging_)
            drag_to(event.motion.x, event.motion.y, view);
        break;
    default:
        break;
    }
}

Stick InputDevices::tick(double seconds, bool keyboard_free) {
    const bool pressed = std::exchange(jump_pressed_, false);
    if (controller_ && controller_drives()) {
        Stick stick;
        stick.steer = axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
        stick.pitch = axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
        stick.jump = jump(
            pressed, SDL_GameControllerGetButton(
                         controller_, static_cast<SDL_GameControllerButton>(jump_button())) != 0);
        return stick;
    }
    if (controller_drives()) {
        const auto read = [&](int number, bool inverted) {
            const float value = axis(SDL_JoystickGetAxis(joystick_, number));
            return inverted ? -value : value;
        };
        Stick stick;
        stick.steer = read(axes_.x, axes_.invert_x);
        stick.pitch = read(axes_.y, axes_.invert_y);
        stick.jump = jump(pressed, SDL_JoystickGetButton(joystick_, jump_button()) != 0);
        return stick;
    }
    auto held = [&](SDL_Scancode a, SDL_Scancode b) {
        return keyboard_free && (keys_held_[a] || keys_held_[b]);
    };
    const float steer_target = (held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) ? 1.0f : 0.0f) -
                               (held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT) ? 1.0f : 0.0f);
    // Up on screen is the smaller Y, as the plugin draws the vertical axis.
    const float pitch_target = (held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN) ? 1.0f : 0.0f) -
                               (held(SDL_SCANCODE_W, SDL_SCANCODE_UP) ? 1.0f : 0.0f);
    key_steer_ = ramp(key_steer_, steer_target, seconds);
    key_pitch_ = ramp(key_pitch_, pitch_target, seconds);
    Stick stick;
    if (dragging_) {
        stick.steer = mouse_steer_;
        stick.pitch = mouse_pitch_;
    } else {
        stick.steer = key_steer_;
        stick.pitch = key_pitch_;
    }
    stick.jump = pressed || mouse_jump_ || held(SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE);
    return stick;
}

std::string InputDevices::device() const {
    if (binding_)
        return "press the jump button";
    if (controller_drives())
        return (controller_ ? "controller: " : "joystick: ") + controller_name_;
    if ((named_ || kept_) && !controller_ && !joystick_)
        // What is missing first: the status bar cuts a long field short.
        return "missing " +
               (named_               ? messages::printable(*named_, 60)
                : kept_name_.empty() ? std::string("the chosen controller")
                                     : kept_name_) +
               "; " + (dragging_ ? "mouse" : "keyboard");
    return dragging_ ? "mouse" : "keyboard";
}

}  // namespace padtrail_live

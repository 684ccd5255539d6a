#include "input_devices.h"

#include <algorithm>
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

float ramp(float value, float target, double seconds) {
    const float step = static_cast<float>(kKeyTravelPerSecond * seconds);
    if (value < target)
        return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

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
    if (controller_)
        SDL_GameControllerClose(controller_);
}

void InputDevices::open_first_controller() {
    for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
        if (!SDL_IsGameController(i))
            continue;
        controller_ = SDL_GameControllerOpen(i);
        if (controller_) {
            controller_id_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
            const char* name = SDL_GameControllerName(controller_);
            // A device names itself: shown so it cannot pass for other text,
            // and cut short, at a character's boundary, to fit the status bar.
            controller_name_ = name ? tools::printable(name, 60) : "game controller";
        }
    }
}

void InputDevices::handle(const SDL_Event& event, bool mouse_free, bool keyboard_free,
                          const ViewSquare& view) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // From the events, not SDL's keyboard state: SDL lets every held key
        // go with an event when the window loses the keyboard, and a key
        // pushed as an event is held as a typed one is.
        if (event.key.keysym.scancode >= 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES)
            keys_held_[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
        if (event.type == SDL_KEYDOWN && keyboard_free && !event.key.repeat &&
            event.key.keysym.scancode == SDL_SCANCODE_SPACE)
            jump_pressed_ = true;
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (controller_ && event.cbutton.which == controller_id_ &&
            event.cbutton.button == SDL_CONTROLLER_BUTTON_A)
            jump_pressed_ = true;
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (!controller_)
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
                drag_to(event.button.x, event.button.y, view);
            }
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            mouse_jump_ = true;
            jump_pressed_ = true;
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
    if (controller_) {
        Stick stick;
        stick.steer = axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX));
        stick.pitch = axis(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
        stick.jump =
            pressed || SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_A) != 0;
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
    if (controller_)
        return "controller: " + controller_name_;
    return dragging_ ? "mouse" : "keyboard";
}

}  // namespace padtrail_live

#include "keyboard_stick.h"

#include <algorithm>

namespace padtrail_live {

namespace {

// Keys reach full travel in about a sixth of a second, so the trail shows
// values between -1 and 1, as a stick would.
constexpr float kKeyTravelPerSecond = 6.0f;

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

bool KeyboardStick::handle(const SDL_Event& event, bool keyboard_free, bool& jump_pressed) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return false;
    const SDL_Scancode key = event.key.keysym.scancode;
    // SDL's scancodes lie in the array already: the bounds only guard it.
    if (key >= 0 && key < SDL_NUM_SCANCODES)
        held_[key] = event.type == SDL_KEYDOWN;
    const bool pressed = event.type == SDL_KEYDOWN && keyboard_free && !event.key.repeat;
    if (pressed && key == SDL_SCANCODE_SPACE)
        jump_pressed = true;
    return pressed && stick_key(key);
}

Stick KeyboardStick::tick(double seconds, bool keyboard_free) {
    auto held = [&](SDL_Scancode a, SDL_Scancode b) {
        return keyboard_free && (held_[a] || held_[b]);
    };
    const float steer_target = (held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) ? 1.0f : 0.0f) -
                               (held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT) ? 1.0f : 0.0f);
    // Up on screen is the smaller Y, as the plugin draws the vertical axis.
    const float pitch_target = (held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN) ? 1.0f : 0.0f) -
                               (held(SDL_SCANCODE_W, SDL_SCANCODE_UP) ? 1.0f : 0.0f);
    steer_ = ramp(steer_, steer_target, seconds);
    pitch_ = ramp(pitch_, pitch_target, seconds);
    return {steer_, pitch_, held(SDL_SCANCODE_SPACE, SDL_SCANCODE_SPACE)};
}

}  // namespace padtrail_live

/*
 * Reads one opened SDL joystick through the axis numbers it was given: read() classifies events,
 * stick() and button() poll, and the destructor closes the handle.
 */
#include "joystick_pad.h"

#include <cstdlib>

namespace padtrail_live {

JoystickPad::JoystickPad(SDL_Joystick* joystick, std::string name, DeviceId id, StickAxes axes)
    : Pad("joystick", std::move(name), std::move(id), SDL_JoystickInstanceID(joystick)),
      joystick_(joystick), axes_(axes) {}

JoystickPad::~JoystickPad() {
    SDL_JoystickClose(joystick_);
}

Pad::Event JoystickPad::read(const SDL_Event& event) const {
    Event what;
    if (event.type == SDL_JOYAXISMOTION && event.jaxis.which == instance() &&
        (event.jaxis.axis == axes_.x || event.jaxis.axis == axes_.y)) {
        // The result is 0 or 1 for the stick's own axes, not SDL's number: with axes_.x at 3,
        // motion on axis 3 gives 0.
        what.stick_axis = event.jaxis.axis == axes_.x ? 0 : 1;
        what.used = std::abs(event.jaxis.value) >= kTakesOverAt;
    } else if (event.type == SDL_JOYBUTTONDOWN && event.jbutton.which == instance()) {
        what.used = true;
        what.button = event.jbutton.button;
    }
    return what;
}

Stick JoystickPad::stick() const {
    // Inversion applies only here; read() compares magnitudes, which a sign change leaves alone.
    const auto read = [&](int number, bool inverted) {
        const float value = axis_value(SDL_JoystickGetAxis(joystick_, number));
        return inverted ? -value : value;
    };
    return {read(axes_.x, axes_.invert_x), read(axes_.y, axes_.invert_y), false};
}

bool JoystickPad::button(int number) const {
    return SDL_JoystickGetButton(joystick_, number) != 0;
}

}  // namespace padtrail_live

/*
 * Reads one opened SDL game controller in two ways: read() sorts single events into stick
 * movement, use and button presses, while stick() and button() poll the current state. It holds
 * the controller handle from construction and closes it on destruction.
 */
#include "game_controller_pad.h"

#include <cstdlib>

namespace padtrail_live {

GameControllerPad::GameControllerPad(SDL_GameController* controller, std::string name, DeviceId id)
    : Pad("controller", std::move(name), std::move(id),
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))),
      controller_(controller) {}

GameControllerPad::~GameControllerPad() {
    SDL_GameControllerClose(controller_);
}

Pad::Event GameControllerPad::read(const SDL_Event& event) const {
    Event what;
    if (event.type == SDL_CONTROLLERAXISMOTION && event.caxis.which == instance() &&
        (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
         event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
        what.stick_axis = event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
        // A move below the threshold still reports its axis, so it can be counted without taking
        // over. The value widens to int before abs, so -32768 gives 32768 without overflow.
        what.used = std::abs(event.caxis.value) >= kTakesOverAt;
    } else if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.which == instance()) {
        what.used = true;
        what.button = event.cbutton.button;
    }
    return what;
}

Stick GameControllerPad::stick() const {
    return {axis_value(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX)),
            axis_value(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY)), false};
}

bool GameControllerPad::button(int number) const {
    return SDL_GameControllerGetButton(controller_,
                                       static_cast<SDL_GameControllerButton>(number)) != 0;
}

}  // namespace padtrail_live

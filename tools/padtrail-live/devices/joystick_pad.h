#pragma once
// A device SDL does not map as a game controller, read through SDL's joystick
// interface: its stick on the axes --axes names, its own button numbers.
#include "pad.h"

namespace padtrail_live {

class JoystickPad final : public Pad {
  public:
    JoystickPad(SDL_Joystick* joystick, std::string name, DeviceId id, StickAxes axes);
    ~JoystickPad() override;
    Event read(const SDL_Event& event) const override;
    Stick stick() const override;
    bool button(int number) const override;

  private:
    SDL_Joystick* joystick_;
    StickAxes axes_;
};

}  // namespace padtrail_live

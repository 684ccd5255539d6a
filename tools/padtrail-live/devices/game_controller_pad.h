#pragma once
// A pad SDL maps as a game controller: its left stick, its buttons by SDL's
// names (0 the south button).
#include "pad.h"

namespace padtrail_live {

class GameControllerPad final : public Pad {
  public:
    GameControllerPad(SDL_GameController* controller, std::string name, DeviceId id);
    ~GameControllerPad() override;
    Event read(const SDL_Event& event) const override;
    Stick stick() const override;
    bool button(int number) const override;

  private:
    SDL_GameController* controller_;
};

}  // namespace padtrail_live

#pragma once
// The stick from the keys: WASD or the arrows, ramped as a stick would move,
// and Space to jump. Read from SDL's key events, not its keyboard state: SDL
// lets every held key go with an event when the window loses the keyboard,
// and a key pushed as an event is held as a typed one is.
#include <SDL.h>

#include <array>

#include "stick.h"

namespace padtrail_live {

class KeyboardStick {
  public:
    // True when a stick key went down: the keyboard is the device in use.
    // `jump_pressed` is set by Space. `keyboard_free`: no text field has it.
    bool handle(const SDL_Event& event, bool keyboard_free, bool& jump_pressed);
    // The keys' stick a tick `seconds` after the last.
    Stick tick(double seconds, bool keyboard_free);

  private:
    float steer_ = 0;
    float pitch_ = 0;
    std::array<bool, SDL_NUM_SCANCODES> held_{};
};

}  // namespace padtrail_live

#pragma once
// The stick from the mouse: dragged with the left button inside the plugin's
// view, relative to its centre; the right button jumps.
#include <SDL.h>

#include "stick.h"

namespace padtrail_live {

class MouseStick {
  public:
    // True when the mouse was used in the view: it is the device in use.
    // `jump_pressed` is set by the right button. `mouse_free`: no window of
    // the host is under it.
    bool handle(const SDL_Event& event, bool mouse_free, const ViewSquare& view,
                bool& jump_pressed);
    bool dragging() const { return dragging_; }
    Stick stick() const { return {steer_, pitch_, jump_held_}; }
    bool jump_held() const { return jump_held_; }

  private:
    void drag_to(int x, int y, const ViewSquare& view);

    bool dragging_ = false;
    bool jump_held_ = false;
    float steer_ = 0;
    float pitch_ = 0;
};

}  // namespace padtrail_live

#include "mouse_stick.h"

#include <algorithm>
#include <cstdlib>

namespace padtrail_live {

// Relative to the view's centre, held to the unit square: each of a stick's
// axes runs from -1 to 1 on its own, and the keys reach the corners too, so
// the mouse goes as far as they do and no further, however far it is dragged.
void MouseStick::drag_to(int x, int y, const ViewSquare& view) {
    if (view.half <= 0) {
        steer_ = pitch_ = 0;
        return;
    }
    steer_ = std::clamp(static_cast<float>(x - view.centre_x) / view.half, -1.0f, 1.0f);
    pitch_ = std::clamp(static_cast<float>(y - view.centre_y) / view.half, -1.0f, 1.0f);
}

bool MouseStick::handle(const SDL_Event& event, bool mouse_free, const ViewSquare& view,
                        bool& jump_pressed) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (!mouse_free)
            return false;
        if (event.button.button == SDL_BUTTON_LEFT) {
            const int dx = event.button.x - view.centre_x, dy = event.button.y - view.centre_y;
            if (std::abs(dx) > view.half || std::abs(dy) > view.half)
                return false;
            dragging_ = true;
            drag_to(event.button.x, event.button.y, view);
            return true;
        }
        if (event.button.button == SDL_BUTTON_RIGHT) {
            jump_held_ = true;
            jump_pressed = true;
            return true;
        }
        return false;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
            dragging_ = false;
            steer_ = pitch_ = 0;
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
            jump_held_ = false;
        }
        return false;
    case SDL_MOUSEMOTION:
        if (dragging_)
            drag_to(event.motion.x, event.motion.y, view);
        return false;
    default:
        return false;
    }
}

}  // namespace padtrail_live

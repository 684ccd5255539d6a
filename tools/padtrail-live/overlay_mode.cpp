#include "overlay_mode.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "live_options.h"
#include "overlay.h"
#include "window_place.h"

namespace padtrail_live {

namespace {

constexpr int kWheelStep = 10;  // pixels of pdt_size a notch of the wheel

Vector2 square(int edge) {
    return {edge, edge};
}

bool operator!=(Vector2 a, Vector2 b) {
    return a.X != b.X || a.Y != b.Y;
}

}  // namespace

void OverlayMode::set(bool overlay) {
    moving_window_ = false;
    if (overlay) {
        kept_.remember_window_place(window_.size(), window_.position());
        window_.set_overlay(true);
        show();
    } else {
        on_ = false;
        windows_.set_overlay(false);
        kept_.remember_overlay_place(window_.position());
        window_.set_overlay(false);
        window_.set_size(kept_.normal_size);
        window_.set_minimum_size(kSmallestWindow.X, kSmallestWindow.Y);
        window_.set_position(kept_.normal_position);
        kept_.state().overlay = false;
    }
    keep_();
}

void OverlayMode::show() {
    on_ = true;
    windows_.set_overlay(true);
    window_.set_minimum_size(overlay_window_edge(1), overlay_window_edge(1));
    const Vector2 size = window_size();
    window_.set_size(size);
    if (kept_.state().overlay_position) {
        // Where it was, as far as a display still shows it whole.
        const WindowPosition at =
            onto_display(*kept_.state().overlay_position, size, display_areas());
        window_.set_position({at.x, at.y});
    }
    kept_.state().overlay = true;
}

void OverlayMode::fit() {
    const Vector2 now = window_.size();
    if (now != asked_ && !windows_.any_open()) {
        // The player resized it by its edges: the view takes the room (with
        // a host window beside it, the window keeps the size it needs).
        const int size = overlay_view_size(std::min(now.X, now.Y));
        if (size != player_.view().size)
            player_.run_console_line(fmt::format("pdt_size {}", size));
    }
    const Vector2 fitted = window_size();
    if (now != fitted) {
        window_.set_size(fitted);
        // Grown past a display's edge (the saved settings' larger view at
        // start, the wheel): moved back so it shows whole.
        const Vector2 was = window_.position();
        const WindowPosition at = onto_display({was.X, was.Y}, fitted, display_areas());
        if (at.x != was.X || at.y != was.Y)
            window_.set_position({at.x, at.y});
    }
    asked_ = fitted;
}

// The view and its margin; with a host window open, room beside the view for
// it, the window growing right and down from where it stands, so the view
// stays where it is on screen.
Vector2 OverlayMode::window_size() const {
    const int edge = overlay_window_edge(player_.view().size);
    if (!windows_.any_open())
        return square(edge);
    return {edge + std::max(edge, kOverlayRoom.X), std::max(edge, kOverlayRoom.Y)};
}

bool OverlayMode::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // A click in a host window is that window's.
        if (event.button.button != SDL_BUTTON_LEFT || ImGui::GetIO().WantCaptureMouse)
            return false;
        moving_window_ = true;
        SDL_GetGlobalMouseState(&grab_pointer_.X, &grab_pointer_.Y);
        grab_window_ = window_.position();
        return true;
    case SDL_MOUSEMOTION:
        if (!moving_window_)
            return false;
        {
            Vector2 pointer;
            SDL_GetGlobalMouseState(&pointer.X, &pointer.Y);
            window_.set_position({grab_window_.X + pointer.X - grab_pointer_.X,
                                  grab_window_.Y + pointer.Y - grab_pointer_.Y});
        }
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !moving_window_)
            return false;
        moving_window_ = false;
        kept_.remember_overlay_place(window_.position());
        keep_();
        return true;
    case SDL_MOUSEWHEEL: {
        const int now = player_.view().size;
        const std::int64_t wanted = now + std::int64_t{kWheelStep} * event.wheel.y;
        const int size = static_cast<int>(std::clamp<std::int64_t>(wanted, 1, largest_view()));
        if (size != now)
            player_.run_console_line(fmt::format("pdt_size {}", size));
        return true;
    }
    default:
        return false;
    }
}

}  // namespace padtrail_live

// padtrail-live as the overlay a player keeps beside the game: the window is
// the plugin's view and a margin, borderless and above the other windows, on
// the background the player chose. The plugin is not told: its settings and
// the screen it knows stay as they are, and the host shifts the canvas.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "live_app.h"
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

std::filesystem::path LiveApp::state_path() const {
    return *options_.data / kLiveStateFile;
}

void LiveApp::set_overlay(bool overlay) {
    moving_window_ = false;
    if (overlay) {
        remember_window_place();
        window_.set_overlay(true);
        show_overlay();
    } else {
        overlay_ = false;
        windows_.set_overlay(false);
        remember_overlay_place();
        window_.set_overlay(false);
        window_.set_size(normal_size_);
        window_.set_minimum_size(kSmallestWindow.X, kSmallestWindow.Y);
        window_.set_position(normal_position_);
        state_.overlay = false;
    }
    keep_state();
}

void LiveApp::show_overlay() {
    overlay_ = true;
    windows_.set_overlay(true);
    window_.set_minimum_size(overlay_window_edge(1), overlay_window_edge(1));
    const Vector2 size = overlay_window_size();
    window_.set_size(size);
    if (state_.overlay_position) {
        // Where it was, as far as a display still shows it whole.
        const WindowPosition at = onto_display(*state_.overlay_position, size, display_areas());
        window_.set_position({at.x, at.y});
    }
    state_.overlay = true;
}

void LiveApp::fit_overlay() {
    const Vector2 now = window_.size();
    if (now != overlay_asked_ && !windows_.any_open()) {
        // The player resized it by its edges: the view takes the room (with
        // a host window beside it, the window keeps the size it needs).
        const int size = overlay_view_size(std::min(now.X, now.Y));
        if (size != view().size)
            run_console_line(fmt::format("pdt_size {}", size));
    }
    const Vector2 fitted = overlay_window_size();
    if (now != fitted) {
        window_.set_size(fitted);
        // Grown past a display's edge (the saved settings' larger view at
        // start, the wheel): moved back so it shows whole.
        const Vector2 was = window_.position();
        const WindowPosition at = onto_display({was.X, was.Y}, fitted, display_areas());
        if (at.x != was.X || at.y != was.Y)
            window_.set_position({at.x, at.y});
    }
    overlay_asked_ = fitted;
}

// The view and its margin; with a host window open, room beside the view for
// it, the window growing right and down from where it stands, so the view
// stays where it is on screen.
Vector2 LiveApp::overlay_window_size() const {
    const int edge = overlay_window_edge(view().size);
    if (!windows_.any_open())
        return square(edge);
    return {edge + std::max(edge, kOverlayRoom.X), std::max(edge, kOverlayRoom.Y)};
}

bool LiveApp::handle_overlay(const SDL_Event& event) {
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
        remember_overlay_place();
        keep_state();
        return true;
    case SDL_MOUSEWHEEL: {
        const int now = view().size;
        const std::int64_t wanted = now + std::int64_t{kWheelStep} * event.wheel.y;
        const int size = static_cast<int>(std::clamp<std::int64_t>(wanted, 1, largest_view()));
        if (size != now)
            run_console_line(fmt::format("pdt_size {}", size));
        return true;
    }
    default:
        return false;
    }
}

// Wherever it is now: dragged here, or moved by the window manager (its keys,
// its edges), which says so in no event SDL passes on reliably.
void LiveApp::remember_overlay_place() {
    const Vector2 at = window_.position();
    state_.overlay_position = WindowPosition{at.X, at.Y};
}

// The ordinary window as it is now, to go back to and to start as next time.
void LiveApp::remember_window_place() {
    normal_size_ = window_.size();
    normal_position_ = window_.position();
    state_.window_size = WindowSize{normal_size_.X, normal_size_.Y};
    state_.window_position = WindowPosition{normal_position_.X, normal_position_.Y};
}

bool LiveApp::keep_state() {
    state_.controller = devices_.kept();
    state_.controller_name = devices_.kept_name();
    state_.jump_buttons = devices_.jump_buttons();
    if (state_ == saved_state_)
        return true;
    // Another window on the same data folder may have kept its own since:
    // what this one changed goes over what the file holds now. A file that
    // cannot be read now is replaced, as it would have been at the start.
    std::string error;
    LiveState on_disk = saved_state_;
    load_state(state_path(), on_disk, error);
    if (!save_state(state_path(), merge_state(on_disk, saved_state_, state_), error)) {
        say("cannot keep the window's mode and place: " + error);
        return false;
    }
    saved_state_ = state_;
    return true;
}

void LiveApp::say(const std::string& text) {
    host_->console.host_message(text);
    notice(text);
}

void LiveApp::notice(const std::string& text) {
    notice_ = text;
    notice_until_ = Clock::now() + kNoticeTime;
}

std::string LiveApp::overlay_notice() const {
    return overlay_ && Clock::now() < notice_until_ ? notice_ : std::string();
}

// A line along the bottom margin, over a dark band, cut at the window's
// edge: the view stays as it is, and the browser source never shows it.
void LiveApp::draw_notice() {
    const std::string text = overlay_notice();
    if (text.empty())
        return;
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const ImVec2 window = ImGui::GetIO().DisplaySize;
    const float height = ImGui::GetFontSize() + 2;
    const ImVec2 corner(0, window.y - height);
    list->AddRectFilled(corner, window, IM_COL32(0, 0, 0, 170));
    list->PushClipRect(corner, window);
    list->AddText(ImVec2(3, corner.y + 1), IM_COL32(255, 255, 255, 255), text.c_str());
    list->PopClipRect();
}

}  // namespace padtrail_live

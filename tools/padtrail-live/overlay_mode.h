#pragma once
// padtrail-live as the overlay a player keeps beside the game: the window is
// the plugin's view and a margin, borderless and above the other windows, on
// the background the player chose. The plugin is not told: its settings and
// the screen it knows stay as they are, and the host shifts the canvas.
#include <SDL.h>

#include <functional>

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "host_windows.h"
#include "kept_window.h"
#include "live_player.h"
#include "live_window.h"

namespace padtrail_live {

// The room the overlay gives a host window beside the view, at the least.
inline constexpr Vector2 kOverlayRoom{440, 480};

class OverlayMode {
  public:
    // `keep`: writes what is kept of the window, once its place changed.
    OverlayMode(LiveWindow& window, HostWindows& windows, KeptWindow& kept, LivePlayer& player,
                std::function<void()> keep)
        : window_(window), windows_(windows), kept_(kept), player_(player), keep_(std::move(keep)) {
    }

    bool on() const { return on_; }
    // O: the overlay, or back to the ordinary window as it was.
    void set(bool overlay);
    // The window made the overlay, whether it opened as one or became one:
    // the view alone at its size, where the overlay was last.
    void show();
    // Follows the player's resizing (the view's size) and `pdt_size` (the
    // window's), once a frame.
    void fit();
    // Dragging moves the window, the wheel sizes the view; true when the
    // event was the overlay's.
    bool handle(const SDL_Event& event);
    // The window's size for the view and, with a host window open, room
    // beside it.
    Vector2 window_size() const;

  private:
    LiveWindow& window_;
    HostWindows& windows_;
    KeptWindow& kept_;
    LivePlayer& player_;
    std::function<void()> keep_;
    bool on_ = false;
    Vector2 asked_;  // the size the overlay was last given
    bool moving_window_ = false;
    Vector2 grab_pointer_;  // where the drag began, on the screen
    Vector2 grab_window_;
};

}  // namespace padtrail_live

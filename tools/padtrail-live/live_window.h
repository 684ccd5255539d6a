#pragma once
// padtrail-live's window: SDL, its OpenGL context and Dear ImGui over them.
// Each frame is built with Dear ImGui, drawn only when its picture differs
// from the last one drawn, and paced so the program never spins.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "raster.h"
#include "tick_clock.h"

struct ImGuiContext;

namespace padtrail_live {

class LiveWindow {
  public:
    using Clock = std::chrono::steady_clock;

    LiveWindow() = default;
    ~LiveWindow() { close(); }
    LiveWindow(const LiveWindow&) = delete;
    LiveWindow& operator=(const LiveWindow&) = delete;

    // Opens it at `size`; `overlay`: borderless and above the other windows
    // from the start. False with `error` set, as the program says it. The
    // controller is read whatever window has the focus: the player's is the
    // game's.
    bool open(Vector2 size, bool overlay, std::string& error);
    void close();
    bool is_open() const { return window_ != nullptr; }
    SDL_Window* sdl() const { return window_; }
    ImGuiContext* imgui() const { return imgui_; }
    void set_minimum_size(int width, int height);
    Vector2 size() const;
    void set_size(Vector2 size);
    Vector2 position() const;
    void set_position(Vector2 at);
    // Borderless, above every other window, resized by its edges where the
    // window manager allows it; or an ordinary window again.
    void set_overlay(bool overlay);
    // The colour (0xRRGGBB) behind everything drawn.
    void set_background(std::uint32_t rgb) { background_ = rgb; }

    // A new Dear ImGui frame, after the events were handed to
    // ImGui_ImplSDL2_ProcessEvent.
    void begin_frame();
    // Whether the frame just built would draw exactly the last picture drawn:
    // the same shapes, texts and places in every draw list, in a window of the
    // same size. A hash of what Dear ImGui hands the renderer, so no change
    // escapes it.
    bool same_picture_as_last();
    // The next frame is drawn whatever it shows (the window was shown,
    // exposed or resized).
    void redraw() { redraw_ = true; }
    // Draws the frame into the back buffer, over the background.
    void render();
    // Waits until OpenGL has drawn it, so its time is the frame's.
    void finish();
    void swap();
    // The back buffer as a picture, top row first.
    pictures::Image read_back() const;
    // Frames are paced from now on.
    void start_pacing() { pacer_.start(Clock::now()); }
    // When the next frame is due, and the frame due made at `fps` a second.
    Clock::time_point next_frame_at() const { return pacer_.due(); }
    void frame_made(int fps) { pacer_.next(Clock::now(), fps); }
    // The display's refresh rate, 0 where the system does not say.
    int refresh_rate() const;

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    ImGuiContext* imgui_ = nullptr;
    bool sdl_ready_ = false;
    bool platform_ready_ = false;  // Dear ImGui's SDL backend
    bool renderer_ready_ = false;  // and its OpenGL one
    std::uint32_t background_ = pictures::kBackground;
    std::uint64_t last_picture_ = 0;
    bool redraw_ = true;
    FramePacer pacer_;
};

}  // namespace padtrail_live

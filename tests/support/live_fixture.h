#pragma once
// padtrail-live for real in a test: the window opened in process under Xvfb
// (or Wine), events pushed as the window system would send them, and what
// the plugin drew, said and saved read back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "live_app.h"
#include "plugin_fixture.h"
#include "session_runner.h"
#include "window_libraries.h"

// The window system's libraries stay loaded, so the leak check can name what
// they keep for the life of the process.
#ifndef _WIN32
inline const bool kWindowSystemStaysLoaded = [] {
    padtrail_live::keep_window_libraries_loaded();
    return true;
}();
#endif

class Live : public ::testing::Test {
  protected:
    void Start(padtrail_live::Options options = {}) {
        options.plugin = PADTRAIL_MODULE;
        options.data = Path("data");
        if (!options.trace)
            options.trace = Path("live.jsonl");
        app = std::make_unique<padtrail_live::LiveApp>(options, out, err);
        ASSERT_EQ(app->open(), 0) << err.str();
    }
    std::string Path(const std::string& name) { return (folder.path() / name).string(); }
    // A canvas call of the last frame, as the trace writes it.
    bool Drew(const std::string& call) {
        return host::trace_lines(app->last_frame()).find(call) != std::string::npos;
    }
    void Key(SDL_Keycode key, Uint32 type = SDL_KEYDOWN) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.windowID = SDL_GetWindowID(app->window());
        SDL_PushEvent(&event);
    }
    void Type(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        event.text.windowID = SDL_GetWindowID(app->window());
        SDL_PushEvent(&event);
    }
    // A key pressed and let go within one frame.
    void Tap(SDL_Keycode key) {
        Key(key);
        ASSERT_TRUE(app->frame(0));
        Key(key, SDL_KEYUP);
        ASSERT_TRUE(app->frame(0));
    }
    bool Said(const std::string& text) {
        const auto& lines = app->host().console.lines();
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
                   return line.find(text) != std::string::npos;
               }) != lines.end();
    }
    std::string Value(const char* name) { return app->host().console.variable(name)->value(); }
    void Button(Uint32 type, Uint8 button = SDL_BUTTON_LEFT, int x = 0, int y = 0) {
        SDL_Event event{};
        event.type = type;
        event.button.button = button;
        event.button.x = x;
        event.button.y = y;
        event.button.windowID = SDL_GetWindowID(app->window());
        SDL_PushEvent(&event);
    }
    void Motion(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.windowID = SDL_GetWindowID(app->window());
        SDL_PushEvent(&event);
    }
    // Where the last frame drew its newest sample's icon: the trail is drawn
    // newest first, after the square's outline.
    std::string Newest() {
        const std::string trace = host::trace_lines(app->last_frame());
        const std::string mark = R"("op":"SetPosition","pos":[)";
        const auto at = trace.rfind(mark, trace.find("FillBox"));
        return at == std::string::npos
                   ? ""
                   : trace.substr(at + mark.size(), trace.find(']', at) - at - mark.size());
    }

    // The ticks recording.txt holds with the jump down, once the window has
    // closed and written it.
    int RecordedJumpTicks() {
        std::istringstream recording(ReadFile(Path("recording.txt")));
        int jumps = 0;
        for (std::string line; std::getline(recording, line);)
            if (line.starts_with("tick ") && line.ends_with(" 1"))
                jumps += std::stoi(line.substr(5));
        return jumps;
    }

    // padtrail-host replays recording.txt on a data folder of its own: the
    // same trace as the live session's.
    void ExpectTheRecordingReplaysTheSame() {
        std::ostringstream host_out, host_err;
        ASSERT_EQ(padtrail_host::run({Path("recording.txt"), "--data", Path("replayed"), "--trace",
                                      Path("replayed.jsonl"), "--screen", "1280x720"},
                                     std::filesystem::path(PADTRAIL_MODULE).parent_path().string(),
                                     host_out, host_err),
                  0)
            << host_err.str();
        const std::string live = ReadFile(Path("live.jsonl"));
        EXPECT_FALSE(live.empty());
        EXPECT_TRUE(live == ReadFile(Path("replayed.jsonl"))) << ReadFile(Path("recording.txt"));
    }

    TempFolder folder;
    std::ostringstream out, err;
    std::unique_ptr<padtrail_live::LiveApp> app;
};

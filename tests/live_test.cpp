// padtrail-live for real, in a window under Xvfb: a virtual game controller,
// the keys, the mouse, clicks in the host's settings window, the console,
// recording and replaying, reloading, screenshots.
//
// Index, in the file's order: Live (the window in process, through
// live_fixture.h), ModuleCopy, LiveCommandLine (bad arguments), LiveWindow
// (what is drawn again). The tests only POSIX systems can run are in
// live_posix_test.cpp; what needs no window in live_units_test.cpp.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>  // FindWindowByName: where the settings window stands

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#ifndef _WIN32
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>      // flock
#include <sys/resource.h>  // setrlimit
#include <sys/stat.h>      // umask
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <atomic>
#include <mutex>
#include <thread>
#endif

#include <fmt/format.h>

#include "cpu_time.h"
#include "frame_stats.h"
#include "host_windows.h"
#include "key_table.h"
#include "live_app.h"
#include "live_fixture.h"
#include "virtual_devices.h"
#include "live_window.h"
#include "overlay.h"
#ifndef _WIN32
#include "failing_calls.h"
#endif
#include "module_copy.h"
#include "temporary_file.h"
#include "help_text.h"
#include "own_temporary_folder.h"
#include "plugin_fixture.h"
#include "raster.h"
#include "session_runner.h"
#include "session_writer.h"
#include "window_libraries.h"

namespace {

// With a controller plugged in, the keyboard and the mouse still drive: the
// device used last does, and the status bar says which. A stick at rest near
// its centre takes nothing back; pushed a quarter of its travel, it does.
TEST_F(Live, TheDeviceUsedLastDrivesTheStick) {
    Start();
    const int device = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find("controller: "), std::string::npos) << app->status();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    ASSERT_TRUE(app->frame(12));
    EXPECT_EQ(Newest(), "105,195");  // full left
    // A stick key: the keyboard drives.
    Key(SDLK_d);
    ASSERT_TRUE(app->frame(30));
    EXPECT_EQ(Newest(), "285,195");  // full right, from the key
    EXPECT_NE(app->status().find(" | keyboard | "), std::string::npos) << app->status();
    Key(SDLK_d, SDL_KEYUP);
    // A little drift of the stick takes nothing back.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 4000);
    ASSERT_TRUE(app->frame(30));
    EXPECT_EQ(Newest(), "195,195");
    // Pushed past a quarter, the controller drives again.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,195");
    EXPECT_NE(app->status().find("controller: "), std::string::npos) << app->status();
    // The mouse dragged in the view.
    SDL_WarpMouseInWindow(app->window(), 150, 195);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 195);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "145,190");  // where it was dragged to
    EXPECT_NE(app->status().find(" | mouse | "), std::string::npos) << app->status();
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 195);
    // A button of the controller: it drives again.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,195");
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 0);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
}

// A device SDL does not map (an arcade stick, a wheel) drives through SDL's
// joystick interface: its axes 0 and 1, or those --axes names, a minus sign
// turning one round; its first button jumps.
TEST_F(Live, APlainJoystickDrivesOnTheAxesItIsGiven) {
    padtrail_live::Options options;
    ASSERT_TRUE(padtrail_live::parse_axes("2,-1", options.axes));
    options.controller = "1";  // by its index: the stick, though a game controller is there
    Start(options);
    const int pad = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    ASSERT_EQ(pad, 0) << SDL_GetError();
    const int device = AttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, "Arcade stick", 3, 4);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_FALSE(SDL_IsGameController(device));
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find(" | joystick: Arcade stick | "), std::string::npos)
        << app->status();
    SDL_JoystickSetVirtualAxis(stick, 0, 32767);   // not the stick's: --axes says 2
    SDL_JoystickSetVirtualAxis(stick, 2, -32768);  // full left
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);   // turned round: up
    ASSERT_TRUE(app->frame(12));
    EXPECT_EQ(Newest(), "105,105");
    SDL_JoystickSetVirtualButton(stick, 0, 1);
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"FillBox","size":[16,16]})"));  // the jump's icon
    SDL_JoystickSetVirtualButton(stick, 0, 0);
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find(" | missing 1; keyboard | "), std::string::npos) << app->status();
    SDL_JoystickDetachVirtual(pad);

    // --axes takes two numbers, each perhaps turned round.
    padtrail_live::StickAxes axes;
    for (const char* bad : {"", "0", "0,", ",1", "0,1,2", "a,1", "0,256", "--1,0", "0;1"})
        EXPECT_FALSE(padtrail_live::parse_axes(bad, axes)) << bad;
    ASSERT_TRUE(padtrail_live::parse_axes("-0,255", axes));
    EXPECT_TRUE(axes.x == 0 && axes.invert_x && axes.y == 255 && !axes.invert_y);
    std::ostringstream out, err;
    EXPECT_EQ(padtrail_live::run({"--axes", "1"}, ".", out, err), 2);
    EXPECT_EQ(err.str(),
              "padtrail-live: --axes takes two axis numbers from 0 to 255, like 0,1 or 2,-3\n");
}

// --controller picks one by a part of its name (or its index), and another
// is never taken instead: while it is missing the status bar says so. The
// jump is on the button --jump-button names.
TEST_F(Live, TheChosenControllerIsTheOneUsedAndItsJumpButtonJumps) {
    const auto attach = [](const char* name) {
        return AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, name);
    };
    padtrail_live::Options options;
    options.controller = "PAD TWO";
    options.jump_button = SDL_CONTROLLER_BUTTON_B;
    Start(options);
    const int one = attach("Pad one");
    const int two = attach("Pad two");
    ASSERT_GE(one, 0) << SDL_GetError();
    ASSERT_GE(two, 0) << SDL_GetError();
    SDL_Joystick* first = SDL_JoystickOpen(one);
    SDL_Joystick* second = SDL_JoystickOpen(two);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find(" | controller: Pad two | "), std::string::npos) << app->status();
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    ASSERT_TRUE(app->frame(12));
    EXPECT_EQ(Newest(), "105,195");  // the second's stick
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
    ASSERT_TRUE(app->frame(1));
    EXPECT_FALSE(Drew(R"("op":"FillBox","size":[16,16]})")) << "A is no jump now";
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_B, 1);
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"FillBox","size":[16,16]})"));
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_B, 0);
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 0);
    // Gone: the other is not taken, and the status bar says what is missing.
    SDL_JoystickClose(second);
    SDL_JoystickDetachVirtual(two);
    ASSERT_TRUE(app->frame(30));
    EXPECT_NE(app->status().find(" | missing PAD TWO; keyboard | "), std::string::npos)
        << app->status();
    EXPECT_NE(Newest(), "285,195");  // the first's stick, full right, is not read
    // Plugged in again, it is used again.
    const int again = attach("Pad two");
    ASSERT_GE(again, 0) << SDL_GetError();
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find(" | controller: Pad two | "), std::string::npos) << app->status();
    SDL_JoystickDetachVirtual(again);
    SDL_JoystickClose(first);
    SDL_JoystickDetachVirtual(one);
    // --jump-button is for the session: nothing of it is kept.
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_EQ(ReadFile(Path("data/padtrail-live-window.txt")).find("jump_button"),
              std::string::npos);
}

// C steps to the next controller and J binds the jump to the next button
// pressed; both are kept in the data folder, by the device's GUID and its
// place among those of that GUID (two pads of one model look alike), and at
// the next start that pad and no other is used, found again when plugged back.
TEST_F(Live, TheChosenControllerAndItsJumpAreKeptAndFoundAgain) {
    const auto attach = [] { return AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Pad"); };
    const auto jumped = [&] { return Drew(R"("op":"FillBox","size":[16,16]})"); };
    const auto press = [&](SDL_Joystick* pad, int button) {
        SDL_JoystickSetVirtualButton(pad, button, 1);
        EXPECT_TRUE(app->frame(1));
        SDL_JoystickSetVirtualButton(pad, button, 0);
    };
    padtrail_live::Options chosen;
    chosen.controller = "0";
    Start(chosen);
    Tap(SDLK_j);
    EXPECT_TRUE(Said("no controller to bind the jump on"));
    const int one = attach(), two = attach();
    ASSERT_GE(one, 0) << SDL_GetError();
    ASSERT_GE(two, 0) << SDL_GetError();
    const auto guid_of = [](int device) {
        char text[33] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), text, sizeof text);
        return std::string(text);
    };
    const std::string guid = guid_of(two);
    ASSERT_EQ(guid, guid_of(one)) << "the two pads are to look alike";
    SDL_Joystick* first = SDL_JoystickOpen(one);
    SDL_Joystick* second = SDL_JoystickOpen(two);
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    ASSERT_TRUE(app->frame(12));
    EXPECT_EQ(Newest(), "285,195");  // the first, by its index
    Tap(SDLK_c);
    ASSERT_TRUE(app->frame(12));
    EXPECT_EQ(Newest(), "105,195");  // the second
    EXPECT_TRUE(Said("controller: Pad"));
    EXPECT_NE(app->status().find(" | controller: Pad | "), std::string::npos) << app->status();
    // J, then the button to jump with: that press binds, and jumps no more.
    Tap(SDLK_j);
    EXPECT_TRUE(Said("press the button you jump with"));
    EXPECT_NE(app->status().find(" | press the jump button | "), std::string::npos)
        << app->status();
    press(second, SDL_CONTROLLER_BUTTON_X);
    EXPECT_TRUE(Said("the jump is button 2 now"));
    EXPECT_FALSE(jumped());
    ASSERT_TRUE(app->frame(1));
    press(second, SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(jumped()) << "A is no jump now";
    press(second, SDL_CONTROLLER_BUTTON_X);
    EXPECT_TRUE(jumped());
    SDL_JoystickClose(first);
    SDL_JoystickClose(second);
    SDL_JoystickDetachVirtual(two);
    SDL_JoystickDetachVirtual(one);
    ASSERT_EQ(app->close(), 0) << err.str();
    const std::string kept = ReadFile(Path("data/padtrail-live-window.txt"));
    EXPECT_NE(kept.find(fmt::format("controller {} 1 Pad\n", guid)), std::string::npos) << kept;
    EXPECT_NE(kept.find(fmt::format("jump_button {} 1 2\n", guid)), std::string::npos) << kept;

    // The next session: the second pad again, with its jump.
    padtrail_live::Options options;
    options.trace = Path("again.jsonl");
    Start(options);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find(" | missing Pad; keyboard | "), std::string::npos)
        << app->status();
    const int one_again = attach(), two_again = attach();
    first = SDL_JoystickOpen(one_again);
    second = SDL_JoystickOpen(two_again);
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    ASSERT_TRUE(app->frame(12));
    EXPECT_EQ(Newest(), "105,195");
    press(second, SDL_CONTROLLER_BUTTON_X);
    EXPECT_TRUE(jumped());
    ASSERT_TRUE(app->frame(500));  // past the jump's freeze: the trail is live again
    // Unplugged: the first is not taken instead.
    SDL_JoystickClose(second);
    SDL_JoystickDetachVirtual(two_again);
    ASSERT_TRUE(app->frame(30));
    EXPECT_NE(app->status().find(" | missing Pad; keyboard | "), std::string::npos)
        << app->status();
    EXPECT_NE(Newest(), "285,195");
    // Plugged back, after the first: the second of its GUID again.
    const int back = attach();
    second = SDL_JoystickOpen(back);
    SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    ASSERT_TRUE(app->frame(12));
    EXPECT_NE(app->status().find(" | controller: Pad | "), std::string::npos) << app->status();
    EXPECT_EQ(Newest(), "105,195");
    // Gone again: C takes another.
    SDL_JoystickClose(second);
    SDL_JoystickDetachVirtual(back);
    ASSERT_TRUE(app->frame(1));
    Tap(SDLK_c);
    ASSERT_TRUE(app->frame(12));
    EXPECT_NE(app->status().find(" | controller: Pad | "), std::string::npos) << app->status();
    EXPECT_EQ(Newest(), "285,195");
    SDL_JoystickClose(first);
    SDL_JoystickDetachVirtual(one_again);
}

// The south button jumps by its place, not its label: on a Nintendo layout,
// where SDL's own mappings give A to the east button by default, it is B.
TEST_F(Live, TheSouthButtonJumpsByItsPlaceOnANintendoLayout) {
    Start();
    const char* name = "Nintendo-style pad";
    // A Switch Pro Controller's ids, a device SDL does not map of its own.
    const auto attach = [&] {
        return AttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, name, 2, 4, 0x057e, 0x2009);
    };
    const int probe = attach();
    ASSERT_GE(probe, 0) << SDL_GetError();
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(probe), guid, sizeof guid);
    SDL_JoystickDetachVirtual(probe);
    // As SDL's database maps such pads: by the label, or by the place.
    ASSERT_GE(
        SDL_GameControllerAddMapping(fmt::format("{},{},a:b0,b:b1,x:b3,y:b2,leftx:a0,lefty:a1,"
                                                 "hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,",
                                                 guid, name)
                                         .c_str()),
        0);
    ASSERT_GE(
        SDL_GameControllerAddMapping(fmt::format("{},{},a:b1,b:b0,x:b2,y:b3,leftx:a0,lefty:a1,"
                                                 "hint:!SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,",
                                                 guid, name)
                                         .c_str()),
        0);
    const int device = attach();
    ASSERT_TRUE(SDL_IsGameController(device));
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find("controller: Nintendo-style pad"), std::string::npos)
        << app->status();
    const auto jumps_on = [&](int button) {
        SDL_JoystickSetVirtualButton(pad, button, 1);
        EXPECT_TRUE(app->frame(1));
        SDL_JoystickSetVirtualButton(pad, button, 0);
        const bool jumped = Drew(R"("op":"FillBox","size":[16,16]})");
        EXPECT_TRUE(app->frame(1));
        return jumped;
    };
    EXPECT_FALSE(jumps_on(0)) << "the east button, labelled A";
    EXPECT_TRUE(jumps_on(1)) << "the south button, labelled B";
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
}

TEST_F(Live, AVirtualControllerDrivesTheTrailAndTheRecordingReplaysTheSame) {
    padtrail_live::Options options;
    options.record = Path("recording.txt");
    Start(options);
    // A name with an invisible character, and too long for the status bar.
    std::string name = "Pad1\xE2\x80\x8B";
    for (int i = 0; i < 70; ++i)
        name += "\xC3\xA9";
    const int device = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, name.c_str());
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_TRUE(app->frame(0));  // the controller is plugged in

    // Up-left, fully: the newest icon at (105, 105) with the default view.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    ASSERT_TRUE(app->frame(30));
    EXPECT_TRUE(Drew(R"("op":"SetPosition","pos":[105,105]})"));
    // Raw, with no dead zone: a tenth of the way is shown as it is.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 3277);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "204,195");
    SDL_Delay(260);
    ASSERT_TRUE(app->frame(0));
    // Shown as any outside text is, cut at a character's boundary.
    EXPECT_NE(app->status().find("| controller: Pad1\\u{200B}\xC3\xA9\xC3\xA9... |"),
              std::string::npos)
        << app->status();
    EXPECT_NE(app->status().find("| stick +0.10 +0.00"), std::string::npos) << app->status();
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    ASSERT_TRUE(app->frame(30));
    // Every other button is no jump, and none of them closes the window.
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
        if (button == SDL_CONTROLLER_BUTTON_A)
            continue;
        SDL_JoystickSetVirtualButton(pad, button, 1);
        ASSERT_TRUE(app->frame(0)) << button;
        SDL_JoystickSetVirtualButton(pad, button, 0);
        ASSERT_TRUE(app->frame(1)) << button;
        EXPECT_FALSE(Drew(R"("op":"FillBox","size":[16,16]})")) << button;
    }
    // Nor is a key let go in a window whose number is the controller's.
    SDL_Event released{};
    released.type = SDL_KEYUP;
    released.key.state = SDL_RELEASED;
    released.key.windowID = static_cast<Uint32>(SDL_JoystickInstanceID(pad));
    released.key.keysym.scancode = SDL_SCANCODE_Q;
    released.key.keysym.sym = SDLK_q;
    SDL_PushEvent(&released);
    ASSERT_TRUE(app->frame(1));
    EXPECT_FALSE(Drew(R"("op":"FillBox","size":[16,16]})"));
    // The south button, pressed and let go between two ticks: frozen, the
    // jump icon on the jump sample.
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    ASSERT_TRUE(app->frame(0));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"SetPosition","pos":[102,102]})"));
    EXPECT_TRUE(Drew(R"("op":"FillBox","size":[16,16]})"));
    // Latency: a change at a tick is in the very next frame drawn.
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"SetPosition","pos":[285,195]})"));  // the post-jump chain's newest
    ASSERT_TRUE(app->frame(3));
    EXPECT_NE(app->host().console.plugin_lines().size(), 0u);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    ASSERT_EQ(app->close(), 0) << err.str();
    ExpectTheRecordingReplaysTheSame();
}

// Each input tick reads the stick as it stands at its own moment, whatever
// the frame rate: a hand moves a controller's stick every half millisecond
// from another thread, and no two ticks in a row record the same value; each
// tick checked holds the value set last before the devices were read for it.
TEST_F(Live, EachTickReadsTheStickAtItsOwnMoment) {
    using Clock = std::chrono::steady_clock;
    for (const int fps : {30, 60}) {
        padtrail_live::Options options;
        options.fps = fps;
        options.record = Path(fmt::format("moving-{}.txt", fps));
        Start(options);
        const int device = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
        ASSERT_GE(device, 0) << SDL_GetError();
        SDL_Joystick* pad = SDL_JoystickOpen(device);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        ASSERT_TRUE(app->frame(0));  // plugged in: it drives
        for (int i = 0; i < 3; ++i)  // the loop running as a player's does
            ASSERT_TRUE(app->frame());
        const auto steer_of = [](Sint16 v) {
            return v < 0 ? static_cast<float>(v) / 32768.0f : static_cast<float>(v) / 32767.0f;
        };
        struct Move {
            Clock::time_point before, after;
            float steer;
        };
        std::vector<Move> moves;
        moves.reserve(10000);
        std::mutex mutex;
        std::atomic<bool> stop{false};
        std::thread hand([&] {
            // Paced by the clock: a short sleep can return at once (on
            // Windows), and the moves must stay apart and their values unique.
            auto next = Clock::now();
            for (int j = 0; !stop; ++j) {
                const Sint16 value = static_cast<Sint16>(-30000 + (j * 7) % 60000);
                {
                    std::lock_guard lock(mutex);
                    const Clock::time_point before = Clock::now();
                    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, value);
                    moves.push_back({before, Clock::now(), steer_of(value)});
                }
                next += std::chrono::microseconds(500);
                std::this_thread::sleep_until(next);
            }
        });
        const std::int64_t first_tick = app->ticks();
        int checked = 0;
        for (const auto end = Clock::now() + std::chrono::milliseconds(1200); Clock::now() < end;) {
            ASSERT_TRUE(app->frame());
            const auto [from, to] = app->last_reading();
            const float steer = app->host().game.local_input.Steer;
            std::lock_guard lock(mutex);
            const auto held = std::find_if(moves.begin(), moves.end(),
                                           [&](const Move& m) { return m.steer == steer; });
            ASSERT_NE(held, moves.end()) << steer;
            // Set before the devices were read, and nothing set after it
            // before they were.
            EXPECT_LE(held->before, to) << fps;
            if (held + 1 != moves.end()) {
                EXPECT_GE((held + 1)->after, from) << fps;
            }
            ++checked;
        }
        // The reports a second, beside the device's name: the virtual stick
        // reports once each time SDL pumps its events, at every tick here
        // (and a few times more where a sleep ends early, as under Wine);
        // none once it stops.
        const std::string status = app->status();
        const auto hz = status.find(" Hz |");
        ASSERT_NE(hz, std::string::npos) << status;
        const int rate = std::atoi(status.c_str() + status.rfind("| ", hz) + 2);
        EXPECT_GE(rate, 100) << status;
        EXPECT_LE(rate, 200) << status;
        stop = true;
        hand.join();
        for (const auto end = Clock::now() + std::chrono::milliseconds(1300); Clock::now() < end;)
            ASSERT_TRUE(app->frame());
        EXPECT_NE(app->status().find(
                      "| controller: " + std::string(SDL_GameControllerNameForIndex(device)) +
                      " | at rest |"),
                  std::string::npos)
            << app->status();
        const std::int64_t ticks = app->ticks() - first_tick;
        EXPECT_GE(ticks, 240);  // 2.5 s of ticks at 120 a second, and some slack
        EXPECT_GE(checked, fps);
        SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(device);
        ASSERT_EQ(app->close(), 0) << err.str();
        // One tick a line while the stick moved: no two ticks read alike.
        std::istringstream recording(ReadFile(Path(fmt::format("moving-{}.txt", fps))));
        int moving = 0, repeated = 0;
        for (std::string line; std::getline(recording, line);) {
            int count = 0;
            float steer = 0;
            // The stick left where the hand stopped is at rest: its ticks alike.
            if (std::sscanf(line.c_str(), "tick %d %f", &count, &steer) == 2 && steer != 0 &&
                steer != moves.back().steer) {
                ++moving;
                repeated += count != 1;
            }
        }
        EXPECT_GE(moving, 120) << fps;
        EXPECT_EQ(repeated, 0) << fps;
    }
}

// A jump being bound belongs to its pad: once that pad goes, another's
// button binds nothing, and its south button still jumps.
TEST_F(Live, AJumpBeingBoundEndsWhenItsPadGoes) {
    Start();
    const int a = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Pad A");
    ASSERT_GE(a, 0) << SDL_GetError();
    ASSERT_TRUE(app->frame(1));
    Tap(SDLK_j);
    EXPECT_TRUE(Said("press the button you jump with"));
    SDL_JoystickDetachVirtual(a);
    ASSERT_TRUE(app->frame(1));
    const int b = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Pad B");
    ASSERT_GE(b, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(b);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_TRUE(app->frame(1));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);  // east
    ASSERT_TRUE(app->frame(1));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 0);
    ASSERT_TRUE(app->frame(1));
    EXPECT_FALSE(Said("the jump is button 1 now"));
    SDL_Delay(260);
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(app->status().find("press the jump button"), std::string::npos) << app->status();
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);  // south
    ASSERT_TRUE(app->frame(1));
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    EXPECT_TRUE(Drew(R"("op":"FillBox","size":[16,16]})"));  // the jump's icon
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(b);
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_EQ(ReadFile(Path("data/padtrail-live-window.txt")).find("jump_button"),
              std::string::npos);
}

// Controllers come and go at any time. With nothing chosen every one is open
// and the one used last drives; the keys drive when none is left.
TEST_F(Live, ControllersArePluggedInAndOutAtAnyTime) {
    Start();
    ASSERT_TRUE(app->frame(12));
    auto plug = [](Sint16 steer) {
        const int index = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
        SDL_Joystick* pad = index < 0 ? nullptr : SDL_JoystickOpen(index);
        if (pad)
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, steer);
        return pad;
    };
    auto unplug = [](SDL_Joystick* pad) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        SDL_JoystickClose(pad);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
    };
    SDL_Joystick* left = plug(-32768);
    ASSERT_NE(left, nullptr) << SDL_GetError();
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "105,195");
    const std::string name = SDL_GameControllerNameForIndex(0);
    SDL_Delay(260);
    ASSERT_TRUE(app->frame(0));
    EXPECT_NE(app->status().find("| controller: " + name + " |"), std::string::npos)
        << app->status();
    // With nothing chosen every device is open, and the one used last drives:
    // a pad plugged in, a pad's stick pushed a quarter of its travel, a plain
    // joystick's button.
    SDL_Joystick* right = plug(32767);
    ASSERT_NE(right, nullptr) << SDL_GetError();
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,195");
    SDL_JoystickSetVirtualAxis(left, SDL_CONTROLLER_AXIS_LEFTX, 0);
    ASSERT_TRUE(app->frame(0));
    SDL_JoystickSetVirtualAxis(left, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "105,195");
    SDL_JoystickSetVirtualAxis(right, SDL_CONTROLLER_AXIS_LEFTY, 4000);  // a drift takes nothing
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "105,195");
    const int plain = AttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, "Arcade stick", 2, 4);
    ASSERT_GE(plain, 0) << SDL_GetError();
    SDL_Joystick* arcade = SDL_JoystickOpen(plain);
    ASSERT_NE(arcade, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(arcade, 1, -32768);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "195,105");
    SDL_JoystickSetVirtualAxis(right, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,285");
    SDL_JoystickSetVirtualButton(arcade, 2, 1);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "195,105");
    SDL_Delay(260);
    ASSERT_TRUE(app->frame(0));
    EXPECT_NE(app->status().find("| joystick: Arcade stick |"), std::string::npos) << app->status();
    SDL_JoystickSetVirtualButton(arcade, 2, 0);
    unplug(arcade);
    unplug(left);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,285");
    unplug(right);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "195,195");
    Key(SDLK_d);
    ASSERT_TRUE(app->frame(30));
    EXPECT_EQ(Newest(), "285,195");
    SDL_Delay(260);
    ASSERT_TRUE(app->frame(0));
    EXPECT_NE(app->status().find("| keyboard |"), std::string::npos) << app->status();
    // SDL sets only the start of a removal's event; the rest is what its stack
    // held, here the bytes of a right button's press. No jump comes of it.
    SDL_Event removed{};
    removed.button.button = SDL_BUTTON_RIGHT;
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = -5;
    SDL_PushEvent(&removed);
    ASSERT_TRUE(app->frame(1));
    EXPECT_FALSE(Drew(R"("op":"FillBox","size":[16,16]})"));
}

TEST_F(Live, AClickInTheSettingsWindowSwitchesThePluginOffAndSavesIt) {
    padtrail_live::Options options;
    options.record = Path("recording.txt");
    Start(options);
    ASSERT_TRUE(app->frame(12));  // 0.1 s: the saved settings are loaded
    // A line typed in the console first, recorded as typed; the click's
    // change after it is recorded as a change.
    Tap(SDLK_F6);
    Type("pdt_size 250");
    Tap(SDLK_RETURN);
    Tap(SDLK_F6);
    app->show_settings(true);
    ASSERT_TRUE(app->frame(0));
    ImGuiWindow* window = ImGui::FindWindowByName("Padtrail###PluginSettings");
    ASSERT_NE(window, nullptr);
    // The first control, "Enable Plugin", sits right under the title bar.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float box = ImGui::GetFrameHeight();
    const int x = static_cast<int>(window->Pos.x + style.WindowPadding.x + box / 2);
    const int y = static_cast<int>(window->Pos.y + window->TitleBarHeight() +
                                   style.WindowPadding.y + box / 2);
    SDL_WarpMouseInWindow(app->window(), x, y);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->frame(0));
    EXPECT_TRUE(Drew(R"("op":"DrawBox")"));
    Button(SDL_MOUSEBUTTONDOWN);
    ASSERT_TRUE(app->frame(0));
    Button(SDL_MOUSEBUTTONUP);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(app->host().console.variable("pdt_enable")->value(), "0");
    EXPECT_TRUE(app->last_frame().calls.empty());  // the view is gone
    EXPECT_NE(ReadFile(Path("data/cfg/Padtrail.cfg")).find("pdt_enable \"0\""), std::string::npos);
    ASSERT_EQ(app->close(), 0) << err.str();
    const std::string recording = ReadFile(Path("recording.txt"));
    EXPECT_NE(recording.find("console \"pdt_size\" \"250\"\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("console \"pdt_enable\" \"0\"\n"), std::string::npos) << recording;
}

TEST_F(Live, ReloadKeepsTheSavedSettingsAndClosingWritesTheCfg) {
    Start();
    ASSERT_TRUE(app->frame(12));
    app->host().console.execute("pdt_size 300");
    Key(SDLK_F5);  // unload, load again from disk
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(app->host().console.plugin_lines().back(),
              "PersistentStorage: created and will store the data in " +
                  (std::filesystem::path(Path("data")) / "cfg" / "Padtrail.cfg").string());
    ASSERT_TRUE(app->frame(12));
    EXPECT_TRUE(Drew(R"("op":"DrawBox","size":[300,300]})"));

    std::filesystem::remove(Path("data/cfg/Padtrail.cfg"));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(app->frame(0));
    EXPECT_EQ(app->close(), 0);
    EXPECT_NE(ReadFile(Path("data/cfg/Padtrail.cfg")).find("pdt_size \"300\""), std::string::npos);

    // Dropped without a close, it closes all the same: the plugin saves and
    // the outputs are written.
    padtrail_live::Options options;
    options.trace = Path("dropped.jsonl");
    Start(options);
    ASSERT_TRUE(app->frame(12));
    app->host().console.execute("pdt_size 310");
    ASSERT_TRUE(app->frame(0));
    std::filesystem::remove(Path("data/cfg/Padtrail.cfg"));
    app.reset();
    EXPECT_NE(ReadFile(Path("data/cfg/Padtrail.cfg")).find("pdt_size \"310\""), std::string::npos);
    EXPECT_NE(ReadFile(Path("dropped.jsonl")).find("\"size\":[310,310]"), std::string::npos);
}

TEST_F(Live, ARecordingReplaysAsPlayedWithTheSettingsInEffect) {
    // Saved settings the live session loads; the replay's data folder is fresh.
    std::filesystem::create_directories(Path("data/cfg"));
    std::ofstream(Path("data/cfg/Padtrail.cfg")) << "pdt_size \"250\" //saved\n";
    std::ofstream(Path("play.txt")) << "tick 20 0.5 0 0\n"
                                       "console pdt_color_jump_icon \"#FF0000FF\"\n"
                                       "console \"# a note\" \"two words\"\n"
                                       "tick 1 -0.5 0.25 1\n"
                                       "tick 15 0 0 0\n"
                                       "mode online\n"
                                       "tick 2 0 0 0\n"
                                       "mode offline\n"
                                       "unload\n"
                                       "tick 2 0.5 0 0\n"
                                       "load\n"
                                       "tick 5 0 0 0\n";
    padtrail_live::Options options;
    options.replay = Path("play.txt");
    options.record = Path("recording.txt");
    Start(options);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->frame(10));
    ASSERT_EQ(app->close(), 0) << err.str();
    const std::string recording = ReadFile(Path("recording.txt"));
    EXPECT_TRUE(recording.starts_with(
        "# recorded by padtrail-live; replay with padtrail-host --screen 1280x720\n"))
        << recording;
    EXPECT_NE(recording.find("console \"pdt_size\" \"250\""), std::string::npos) << recording;
    EXPECT_NE(recording.find("console \"pdt_color_jump_icon\" \"#FF0000FF\""), std::string::npos);
    // The change a console line made is that line, recorded once (after the
    // setting as the recording found it).
    std::size_t mentions = 0;
    for (auto at = recording.find("pdt_color_jump_icon"); at != std::string::npos;
         at = recording.find("pdt_color_jump_icon", at + 1))
        ++mentions;
    EXPECT_EQ(mentions, 2u) << recording;
    EXPECT_NE(recording.find("mode online\ntick 2 0 0 0\nmode offline\n"), std::string::npos);
    const std::string live = ReadFile(Path("live.jsonl"));
    EXPECT_NE(live.find(R"("op":"DrawBox","size":[250,250]})"), std::string::npos);
    EXPECT_NE(live.find(R"("rgba":[255,0,0,255])"), std::string::npos);  // the jump icon
    ExpectTheRecordingReplaysTheSame();  // on a fresh data folder: the settings come with it
}

TEST_F(Live, AModuleThatCannotLoadKeepsTheWindowAndACopyIsLoaded) {
    const OwnTemporaryFolder temporary(Path("tmp"));
    // The module from a place of its own, which a "rebuild" then replaces.
    const std::string module = Path("Padtrail.so");
    std::filesystem::copy_file(PADTRAIL_MODULE, module);
    padtrail_live::Options options;
    options.plugin = module;
    options.data = Path("data");
    options.trace = Path("live.jsonl");
    options.record = Path("recorded.txt");
    // A script that unloads the plugin once the module has failed and loaded
    // again, and loads it once more when the module is gone.
    std::ofstream(Path("play.txt"))
        << "tick 40 0 0 0\nunload\ntick 20 0 0 0\nload\ntick 1000 0 0 0\n";
    options.replay = Path("play.txt");
    app = std::make_unique<padtrail_live::LiveApp>(options, out, err);
    ASSERT_EQ(app->open(), 0) << err.str();
    ASSERT_TRUE(app->frame(12));
    auto copies = [] {
        int found = 0;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
            found += entry.path().filename().string().starts_with("padtrail-live-Padtrail.so");
        return found;
    };
#ifndef _WIN32
    // Loaded, the copy needs no name: it is gone at once (Windows keeps a
    // loaded DLL's file until it is unloaded).
    EXPECT_EQ(copies(), 0);
#endif
    // Replaced while loaded, by a rebuild that has written half the module:
    // the window goes on drawing.
    const std::string whole = ReadBytes(PADTRAIL_MODULE);
    std::ofstream(module, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"DrawBox")"));
    Key(SDLK_F5);
    ASSERT_TRUE(app->frame(0));  // still open
    EXPECT_EQ(app->plugin(), nullptr);
    EXPECT_NE(app->host().console.lines().back().find("cannot load the plugin: " + module +
                                                      ": the module is cut short"),
              std::string::npos)
        << app->host().console.lines().back();
    EXPECT_TRUE(app->host().console.lines().back().ends_with(" (F5 tries again)"));
    EXPECT_TRUE(app->last_frame().calls.empty());
    // The status bar says why, short, without the module's path.
    EXPECT_NE(app->status().find("\nthe plugin could not load: the module is cut short"),
              std::string::npos)
        << app->status();
    EXPECT_NE(app->status().find("; F5 tries again"), std::string::npos) << app->status();
    EXPECT_EQ(app->status().find(module), std::string::npos) << app->status();
    // Its settings window, opened now, says so under the host's own title.
    Key(SDLK_F2);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->frame(0));
    const ImGuiWindow* settings = ImGui::FindWindowByName("###PluginSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->Active);
    EXPECT_STREQ(settings->Name, "Plugins###PluginSettings");
    EXPECT_GE(settings->ContentSize.x,
              std::floor(ImGui::CalcTextSize("The plugin is not loaded.").x));
    Key(SDLK_F2);
    // Gone: the copy cannot be made, and the console says why.
    std::filesystem::remove(module);
    Key(SDLK_F5);
    ASSERT_TRUE(app->frame(0));
    EXPECT_NE(app->host().console.lines().back().find("cannot load the plugin: " + module +
                                                      ": cannot be read"),
              std::string::npos)
        << app->host().console.lines().back();
    // Rebuilt: F5 again loads it.
    std::filesystem::copy_file(PADTRAIL_MODULE, module,
                               std::filesystem::copy_options::overwrite_existing);
    Key(SDLK_F5);
    ASSERT_TRUE(app->frame(12));
    ASSERT_NE(app->plugin(), nullptr);
    EXPECT_TRUE(Drew(R"("op":"DrawBox")"));
    // Unloaded now, the plugin is not one that could not load.
    ASSERT_TRUE(app->frame(30));
    EXPECT_EQ(app->plugin(), nullptr);
    EXPECT_NE(app->status().find("\nplugin unloaded"), std::string::npos) << app->status();
    // The script's load, with the module gone, says why too.
    std::filesystem::remove(module);
    ASSERT_TRUE(app->frame(10));
    EXPECT_EQ(app->plugin(), nullptr);
    EXPECT_NE(app->host().console.lines().back().find("cannot load the plugin: " + module +
                                                      ": cannot be read"),
              std::string::npos)
        << app->host().console.lines().back();
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_EQ(copies(), 0);  // no private copy is left behind
    // Recorded: what changed the game, and no load that failed. F5 unloads
    // only a plugin that is loaded.
    std::istringstream recorded(ReadFile(Path("recorded.txt")));
    std::vector<std::string> loads;
    for (std::string line; std::getline(recorded, line);)
        if (line == "load" || line == "unload")
            loads.push_back(line);
    EXPECT_EQ(loads, (std::vector<std::string>{"unload", "load", "unload"}));
}

TEST_F(Live, F9NeverOverwritesARecording) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    std::ofstream("padtrail-live-recording-1.txt") << "an earlier recording";
    padtrail_live::Options options;
    options.size = {800, 600};
    Start(options);
    ASSERT_TRUE(app->frame(12));
    app->host().console.execute("pdt_size 220");
    Key(SDLK_F9);
    ASSERT_TRUE(app->frame(3));
    Key(SDLK_F9);
    ASSERT_TRUE(app->frame(0));
    const auto& lines = app->host().console.lines();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.find("recording to ") != std::string::npos &&
                                      line.ends_with("padtrail-live-recording-2.txt");
                           }),
              lines.end());
    // Stopped, it says where the recording is, whole.
    EXPECT_EQ(lines.back(),
              "[host] recorded " + (folder.path() / "padtrail-live-recording-2.txt").string());
    ASSERT_EQ(app->close(), 0) << err.str();
    std::filesystem::current_path(before);
    EXPECT_EQ(ReadFile(Path("padtrail-live-recording-1.txt")), "an earlier recording");
    const std::string second = ReadFile(Path("padtrail-live-recording-2.txt"));
    // From the settings of the moment it started; the first line says how to
    // replay it, on the window's screen.
    EXPECT_NE(second.find("console \"pdt_size\" \"220\""), std::string::npos) << second;
    EXPECT_TRUE(second.starts_with("# recorded by padtrail-live from tick 12; replay with "
                                   "padtrail-host --screen 800x600\n"))
        << second;

    // The screen it names is the one the plugin was told of: the window's at
    // the plugin's last load, whatever size was asked for.
    std::filesystem::current_path(folder.path());
    Start(options);
    SDL_SetWindowSize(app->window(), 900, 500);
    ASSERT_TRUE(app->frame(1));
    Tap(SDLK_F5);
    Tap(SDLK_F9);
    Tap(SDLK_F9);
    ASSERT_EQ(app->close(), 0) << err.str();
    std::filesystem::current_path(before);
    EXPECT_NE(ReadFile(Path("padtrail-live-recording-3.txt")).find("--screen 900x500\n"),
              std::string::npos)
        << ReadFile(Path("padtrail-live-recording-3.txt"));
}

// F9 never cuts short the recording --record asked for: it says so, and the
// status bar says whose recording runs.
TEST_F(Live, F9LeavesTheRecordingAskedForAlone) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    padtrail_live::Options options;
    options.record = Path("recording.txt");
    Start(options);
    ASSERT_TRUE(app->frame(12));
    EXPECT_NE(app->status().find("| recording --record |"), std::string::npos) << app->status();
    Tap(SDLK_F9);
    EXPECT_TRUE(Said("--record is recording to " + Path("recording.txt") +
                     " until the window closes; F9 starts no other"));
    Tap(SDLK_F9);
    SDL_Delay(260);
    ASSERT_TRUE(app->frame(3));
    EXPECT_NE(app->status().find("| recording --record |"), std::string::npos) << app->status();
    ASSERT_EQ(app->close(), 0) << err.str();
    std::filesystem::current_path(before);
    EXPECT_FALSE(std::filesystem::exists(Path("padtrail-live-recording-1.txt")));
    EXPECT_TRUE(ReadFile(Path("recording.txt")).ends_with("tick 3 0 0 0\nframe 1\n"))
        << ReadFile(Path("recording.txt"));
}

// The view's square on screen and a window's, and whether they meet.
bool Overlaps(ImGuiWindow* window, int x, int y, int size) {
    const float h = size / 2.0f;
    return window->Pos.x < x + h && window->Pos.x + window->Size.x > x - h &&
           window->Pos.y < y + h && window->Pos.y + window->Size.y > y - h;
}

TEST_F(Live, TheSettingsWindowOpensBesideTheViewAndItsTextsCanBeReadWhole) {
    Start();
    ASSERT_TRUE(app->frame(12));
    for (const int x : {200, 1000}) {
        app->host().console.execute(fmt::format("pdt_posx {}", x));
        Key(SDLK_F2);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(app->frame(0));
        ImGuiWindow* window = ImGui::FindWindowByName("Padtrail###PluginSettings");
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(Overlaps(window, x, 200, 180)) << x << ": " << window->Pos.x;
        // The colour explanation is wider than the window: it scrolls sideways.
        EXPECT_TRUE(window->ScrollbarX) << window->ContentSize.x << " in " << window->Size.x;
        Key(SDLK_F2);
        ASSERT_TRUE(app->frame(0));
    }
    // --settings-window: open from the start.
    padtrail_live::Options options;
    options.settings_window = true;
    Start(options);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->frame(0));
    EXPECT_TRUE(ImGui::FindWindowByName("Padtrail###PluginSettings")->Active);
}

TEST_F(Live, TheConsoleTakesTheKeyboardListsAndCompletes) {
    Start();
    ASSERT_TRUE(app->frame(12));
    Key(SDLK_F6);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));  // the console's line has the keyboard
    // Typed letters go to the console, not the game: p does not pause, o
    // makes no overlay, s and d do not move the stick.
    for (const char* key : {"p", "o", "d", "s"}) {
        Key(SDL_GetKeyFromName(key));
        Type(key);
        ASSERT_TRUE(app->frame(0));
    }
    EXPECT_FALSE(app->overlay());
    EXPECT_EQ(app->status().find("paused"), std::string::npos) << app->status();
    for (int i = 0; i < 4; ++i)
        Tap(SDLK_BACKSPACE);
    Type("pdt_size 300");
    Tap(SDLK_UP);  // no line run yet: it stays as typed
    Tap(SDLK_RETURN);
    ASSERT_TRUE(app->frame(2));
    EXPECT_EQ(Value("pdt_size"), "300");
    EXPECT_TRUE(Said("] pdt_size 300"));  // echoed
    EXPECT_EQ(app->status().find("paused"), std::string::npos) << app->status();
    EXPECT_NE(app->status().find("stick +0.00 +0.00"), std::string::npos) << app->status();

    Type("help");
    Tap(SDLK_RETURN);
    EXPECT_TRUE(Said("commands: help, cvarlist, writeconfig"));
    Type("cvarlist");
    Tap(SDLK_RETURN);
    EXPECT_TRUE(Said("pdt_size = \"300\""));
    EXPECT_TRUE(Said("22 variables"));
    // Tab: one name fits, completed with a blank after it, and not listed;
    // then several, which are listed; none, and the line stays as it is.
    Type("pdt_size_j");
    Tap(SDLK_TAB);
    Type("0.1");
    Tap(SDLK_RETURN);
    EXPECT_EQ(Value("pdt_size_jump_icon"), "0.1");
    const auto& said = app->host().console.lines();
    EXPECT_EQ(std::count(said.begin(), said.end(), "[host] pdt_size_jump_icon"), 0);
    Type("pdt_color_d");  // completed as far as the names agree, shorter than each
    Tap(SDLK_TAB);
    Tap(SDLK_RETURN);
    EXPECT_NE(std::find(said.begin(), said.end(), "] pdt_color_default_"), said.end());
    EXPECT_NE(std::find(said.begin(), said.end(),
                        "[host] pdt_color_default_end  pdt_color_default_start"),
              said.end());
    Type("nosuch");
    Tap(SDLK_TAB);
    Tap(SDLK_RETURN);
    EXPECT_NE(std::find(said.begin(), said.end(), "] nosuch"), said.end());
    Type("pdt_si");
    Tap(SDLK_TAB);
    EXPECT_TRUE(Said("pdt_size  pdt_size_icon  pdt_size_jump_icon  pdt_size_line"));

    // Up and Down go through the lines run before; Up stops at the oldest,
    // Down past the newest leaves an empty line.
    const auto& lines = app->host().console.lines();
    auto count = [&](const std::string& line) {
        return std::count(lines.begin(), lines.end(), line);
    };
    for (int i = 0; i < 9; ++i)
        Tap(SDLK_UP);
    Tap(SDLK_DOWN);
    Tap(SDLK_RETURN);  // the second line run: help
    EXPECT_EQ(count("] help"), 2);
    EXPECT_EQ(count("] pdt_size 300"), 1);
    for (int i = 0; i < 9; ++i)
        Tap(SDLK_UP);
    Tap(SDLK_RETURN);  // the oldest, however far past it Up goes
    EXPECT_EQ(count("] pdt_size 300"), 2);
    auto run = [&] {
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("] "); });
    };
    Tap(SDLK_UP);
    Tap(SDLK_UP);
    Tap(SDLK_DOWN);
    Tap(SDLK_RETURN);  // back down to the newest
    EXPECT_EQ(count("] pdt_size 300"), 3);
    const auto lines_run = run();
    Tap(SDLK_UP);
    Tap(SDLK_UP);
    Tap(SDLK_DOWN);
    Tap(SDLK_DOWN);
    Tap(SDLK_RETURN);
    EXPECT_EQ(run(), lines_run);
    // Closed while going through them, the console starts again from the newest.
    Type("pdt_size 250");
    Tap(SDLK_RETURN);
    Tap(SDLK_UP);
    Tap(SDLK_UP);
    Tap(SDLK_F6);
    Tap(SDLK_F6);
    Tap(SDLK_UP);
    Tap(SDLK_RETURN);
    EXPECT_EQ(count("] pdt_size 250"), 2);

    // The log fills the console above its line, every line shown until
    // there are 500, then the newest 500, scrolled to the newest.
    const ImGuiWindow* console = ImGui::FindWindowByName("Console");
    ASSERT_EQ(console->DC.ChildWindows.Size, 1);
    ImGuiWindow* log = console->DC.ChildWindows[0];
    auto shown = [&] {
        const float spacing = ImGui::GetStyle().ItemSpacing.y;
        return std::lround((log->ContentSize.y + spacing) / ImGui::GetTextLineHeightWithSpacing());
    };
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(shown(), static_cast<long>(lines.size()));
    // Edge to edge inside the console's padding, its lines from its corner:
    // no frame of its own.
    const float left = console->Pos.x + console->WindowPadding.x;
    const float right = console->Pos.x + console->Size.x - console->WindowPadding.x;
    EXPECT_EQ(log->Pos.x, left);
    EXPECT_EQ(log->Pos.x + log->Size.x, right);
    EXPECT_EQ(log->DC.CursorStartPos.x + log->Scroll.x, log->Pos.x);
    EXPECT_EQ(log->DC.CursorStartPos.y + log->Scroll.y, log->Pos.y);
    EXPECT_LE(log->Pos.y + log->Size.y + ImGui::GetFrameHeight(), console->Pos.y + console->Size.y);
    for (int i = 0; app->host().console.lines().size() < 501; ++i)
        app->host().console.host_message(fmt::format("line {}", i));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(shown(), 500);  // one past the 500: the oldest is not shown
    for (int i = 0; i < 600; ++i)
        app->host().console.host_message(fmt::format("more {}", i));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(shown(), 500);
    EXPECT_GT(log->ScrollMax.y, 0);
    EXPECT_EQ(log->Scroll.y, log->ScrollMax.y);
    // Scrolled up to read, it stays where it is when a line comes.
    ImGui::SetScrollY(log, 0);
    ASSERT_TRUE(app->frame(0));
    app->host().console.host_message("one more");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(log->Scroll.y, 0);

    // A click away from the console and the view gives the keyboard back to
    // the game while the console stays open: d moves the stick again. A
    // click on its line gives it the keyboard again, with what was typed.
    auto click = [&](int x, int y) {
        SDL_WarpMouseInWindow(app->window(), x, y);
        ASSERT_TRUE(app->frame(0));
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
        ASSERT_TRUE(app->frame(0));
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
        ASSERT_TRUE(app->frame(0));
        ASSERT_TRUE(app->frame(0));
    };
    Type("pdt_size 222");
    ASSERT_TRUE(app->frame(0));
    click(5, 5);
    Key(SDLK_d);
    ASSERT_TRUE(app->frame(24));
    EXPECT_TRUE(ImGui::FindWindowByName("Console")->Active);
    EXPECT_NE(app->status().find("stick +1.00 "), std::string::npos) << app->status();
    Key(SDLK_d, SDL_KEYUP);
    click(static_cast<int>(console->Pos.x + console->Size.x / 2),
          static_cast<int>(console->Pos.y + console->Size.y - console->WindowPadding.y -
                           ImGui::GetFrameHeight() / 2));
    Tap(SDLK_RETURN);
    EXPECT_EQ(Value("pdt_size"), "222");
    // A typed line holds 511 bytes, kept whole while the console is away.
    // The line spans the console as the log does: a click on its last pixel
    // takes it back.
    for (int i = 0; i < 20; ++i)
        Type(std::string(30, 'a').c_str());
    ASSERT_TRUE(app->frame(0));
    click(5, 5);
    click(static_cast<int>(right) - 1,
          static_cast<int>(console->Pos.y + console->Size.y - console->WindowPadding.y -
                           ImGui::GetFrameHeight() / 2));
    Tap(SDLK_RETURN);
    EXPECT_EQ(count("] " + std::string(511, 'a')), 1);
    // A logged line is shown cut past 300 bytes, saying how long it was.
    app->host().console.host_message(std::string(1000, 'b'));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app->frame(0));
    EXPECT_NEAR(log->ContentSize.x,
                ImGui::CalcTextSize((std::string(300, 'b') + "... (1000 bytes)").c_str()).x, 0.5);
    // Its title bar's close button closes it.
    const ImRect title = console->TitleBarRect();
    const float button = ImGui::GetFontSize();
    click(static_cast<int>(title.Max.x - ImGui::GetStyle().FramePadding.x - button / 2),
          static_cast<int>(title.Min.y + ImGui::GetStyle().FramePadding.y + button / 2));
    EXPECT_FALSE(console->Active);
}

// With --serve, the page's address is said at start and in the status bar,
// and each frame's view goes to it; a port another program holds is exit 2.
TEST_F(Live, TheBrowserSourceIsNamedAtStartAndInTheStatusBar) {
    padtrail_live::Options options;
    options.serve = padtrail_live::ServeAddress{};
    Start(options);
    ASSERT_NE(app->browser_source(), nullptr);
    const std::string url = app->browser_source()->url();
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
    EXPECT_EQ(out.str(), "padtrail-live: the browser source is at " + url + "\n");
    ASSERT_TRUE(app->frame(30));
    EXPECT_NE(app->status().find("page " + url), std::string::npos) << app->status();
    // The region the page shows is the overlay's: the view and its margin.
    const pictures::Crop region = app->page_region();
    EXPECT_EQ(region.width, padtrail_live::overlay_window_edge(180));
    EXPECT_EQ(region.height, region.width);

    const std::string taken = url.substr(url.rfind(':') + 1, url.size() - url.rfind(':') - 2);
    std::ostringstream out2, err2;
    EXPECT_EQ(
        padtrail_live::run({"--plugin", PADTRAIL_MODULE, "--data", Path("data2"), "--serve", taken},
                           ".", out2, err2),
        2);
    EXPECT_EQ(err2.str(), "padtrail-live: --serve: cannot listen on 127.0.0.1:" + taken +
                              ": Address already in use\n");
    for (const char* bad : {"65536", "host", "::1:80", ""}) {
        std::ostringstream out3, err3;
        EXPECT_EQ(padtrail_live::run({"--serve", bad}, ".", out3, err3), 2) << bad;
        EXPECT_NE(err3.str().find("--serve"), std::string::npos) << err3.str();
    }
}

TEST_F(Live, EscClosesTheInnermostThenQuits) {
    padtrail_live::Options options;
    options.size = {1280, 960};  // tall enough for the first colour to show unscrolled
    Start(options);
    ASSERT_TRUE(app->frame(1));
    // A colour picker's menu first: right-clicked open on the first colour's
    // first field (found by hovering down the settings window), then the window.
    Key(SDLK_F2);
    ASSERT_TRUE(app->frame(0));
    ImGuiWindow* settings = ImGui::FindWindowByName("Padtrail###PluginSettings");
    ASSERT_NE(settings, nullptr);
    const ImGuiID field = ImHashStr("##X", 0, ImHashStr("Default Start Color", 0, settings->ID));
    const int x = static_cast<int>(settings->Pos.x + settings->WindowPadding.x) + 8;
    int y = static_cast<int>(settings->Pos.y);
    for (; y < static_cast<int>(settings->Pos.y + settings->Size.y); y += 3) {
        SDL_WarpMouseInWindow(app->window(), x, y);
        ASSERT_TRUE(app->frame(0));
        if (GImGui->HoveredId == field)
            break;
    }
    ASSERT_EQ(GImGui->HoveredId, field) << "no colour field found";
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, x, y);
    ASSERT_TRUE(app->frame(0));
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, x, y);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    Tap(SDLK_ESCAPE);
    EXPECT_FALSE(
        ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    EXPECT_TRUE(settings->Active);
    Tap(SDLK_ESCAPE);
    EXPECT_FALSE(settings->Active);

    const std::string view_at = Value("pdt_posx") + "," + Value("pdt_posy");
    for (SDL_Keycode key : {SDLK_F11, SDLK_F1, SDLK_F2, SDLK_F6})
        Key(key);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(Value("pdt_posx") + "," + Value("pdt_posy"), view_at);  // the view stays
    const char* const windows[] = {"Console", "Padtrail###PluginSettings", "Keys", "Colours"};
    for (const char* name : windows) {
        ImGuiWindow* window = ImGui::FindWindowByName(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(window->Active) << name;
    }
    // The keys fit their window whole at this height, wrapped to its width,
    // with no more room below them than a line's spacing; so too in a window
    // narrow enough to wrap many of their lines.
    const ImGuiWindow* keys = ImGui::FindWindowByName("Keys");
    for (const int width : {1280, 520}) {
        SDL_SetWindowSize(app->window(), width, 960);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(app->frame(0));
        EXPECT_EQ(keys->ScrollMax.x, 0) << width;
        EXPECT_EQ(keys->ScrollMax.y, 0) << width;
        EXPECT_LE(keys->Size.y - keys->ContentSize.y - keys->TitleBarHeight() -
                      2 * keys->WindowPadding.y,
                  ImGui::GetStyle().ItemSpacing.y + 1)
            << width;
    }
    SDL_SetWindowSize(app->window(), 1280, 960);
    // Each key closes what it opened.
    for (SDL_Keycode key : {SDLK_F11, SDLK_F1, SDLK_F2, SDLK_F6}) {
        Key(key);
        ASSERT_TRUE(app->frame(0));
    }
    ASSERT_TRUE(app->frame(0));
    for (const char* name : windows)
        EXPECT_FALSE(ImGui::FindWindowByName(name)->Active) << name << " after its key again";
    for (SDL_Keycode key : {SDLK_F11, SDLK_F1, SDLK_F2, SDLK_F6})
        Key(key);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    for (std::size_t closed = 0; closed < std::size(windows); ++closed) {
        Tap(SDLK_ESCAPE);
        for (std::size_t i = 0; i < std::size(windows); ++i)
            EXPECT_EQ(ImGui::FindWindowByName(windows[i])->Active, i > closed)
                << windows[i] << " after " << closed + 1 << " Esc";
    }
    const std::int64_t last = app->last_frame().index;
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(app->frame(0));  // nothing open: quit, at once
    EXPECT_EQ(app->last_frame().index, last);
}

TEST_F(Live, TheViewNeverGetsLostAndTheStatusBarStaysWhole) {
    padtrail_live::Options options;
    options.record = Path("recording.txt");
    options.size = {400, 300};
    Start(options);
    ASSERT_TRUE(app->frame(12));
    // The size asked for, and the plugin is told it.
    int width = 0, height = 0;
    SDL_GetWindowSize(app->window(), &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    EXPECT_EQ(app->host().game.screen_size.X, 400);
    EXPECT_EQ(app->host().game.screen_size.Y, 300);
    // Down to 320x240, the status bar wrapping to the window's width; the
    // plugin's next load is told the new size.
    SDL_SetWindowSize(app->window(), 200, 100);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    SDL_GetWindowSize(app->window(), &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(app->host().game.screen_size.X, 320);
    EXPECT_EQ(app->host().game.screen_size.Y, 240);
    ImGuiWindow* status = ImGui::FindWindowByName("##status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Size.x, 320);
    EXPECT_LE(status->ContentSize.x, 320 - 2 * status->WindowPadding.x);
    EXPECT_GT(status->ContentSize.x, 200);                   // its text is drawn
    EXPECT_GE(status->Size.y, 3 * ImGui::GetFrameHeight());  // wrapped
    // Each line a frame's height, its text placed as a frame's is.
    EXPECT_EQ(status->WindowPadding.y, ImGui::GetStyle().FramePadding.y);
    EXPECT_EQ(status->Pos.y + status->Size.y, 240);
    EXPECT_EQ(status->Pos.x, 0);
    EXPECT_EQ(status->ScrollMax.y, 0);  // every line shows whole
    SDL_SetWindowSize(app->window(), 1280, 720);
    ASSERT_TRUE(app->frame(0));

    app->host().console.execute("pdt_posx 5000");
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find("the view is outside the window: F10 brings it back"),
              std::string::npos)
        << app->status();
    Key(SDLK_F10);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Value("pdt_posx"), "320");  // a quarter across, as a player would set it
    EXPECT_EQ(Value("pdt_posy"), "360");
    EXPECT_EQ(app->status().find("outside the window"), std::string::npos);
    EXPECT_NE(ReadFile(Path("data/cfg/Padtrail.cfg")).find("pdt_posx \"320\""), std::string::npos);
    // Saved, and recorded as a player's change is.
    ASSERT_EQ(app->close(), 0) << err.str();
    const std::string recording = ReadFile(Path("recording.txt"));
    EXPECT_NE(recording.find("pdt_posx\" \"320\"\n"), std::string::npos) << recording;
}

TEST_F(Live, ATapBetweenTwoTicksCountsAndTheStatusBarSaysWhatDrives) {
    std::ofstream(Path("play.txt")) << "tick 3 0.5 0 0\n";
    padtrail_live::Options options;
    options.replay = Path("play.txt");
    options.record = Path("recording.txt");
    Start(options);
    ASSERT_TRUE(app->frame(0));
    EXPECT_NE(app->status().find("F1 keys | training"), std::string::npos) << app->status();
    // The first frame's counters were taken before it was timed.
    EXPECT_NE(app->status().find(" | -- ms\n"), std::string::npos) << app->status();
    EXPECT_NE(app->status().find("| replay |"), std::string::npos) << app->status();
    ASSERT_TRUE(app->frame(15));  // the replay is over: the keyboard drives
    EXPECT_NE(app->status().find("| keyboard |"), std::string::npos) << app->status();
    EXPECT_TRUE(app->status().ends_with("\n")) << app->status();  // nothing needs attention
    Key(SDLK_F1);
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(app->status().find("F1 keys"), std::string::npos) << app->status();
    // Space down and up again before the next tick: the tick sees the jump,
    // and the view freezes with the jump icon (16 pixels).
    Key(SDLK_SPACE);
    Key(SDLK_SPACE, SDL_KEYUP);
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"FillBox","size":[16,16]})"));
    EXPECT_NE(app->status().find(" jump |"), std::string::npos) << app->status();
    // Held, it jumps while it is down, and not a tick after: the tap's one
    // tick and these two are all the recording holds.
    ASSERT_TRUE(app->frame(1));
    Key(SDLK_SPACE);
    ASSERT_TRUE(app->frame(2));
    Key(SDLK_SPACE, SDL_KEYUP);
    ASSERT_TRUE(app->frame(3));
    // The frame time, refreshed a few times a second, is a frame's own: no
    // frame's work takes no time.
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < later)
        ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    const std::string line = app->status().substr(0, app->status().find('\n'));
    EXPECT_TRUE(line.ends_with(" ms") && !line.ends_with(" 0.0 ms") && !line.ends_with("-- ms"))
        << line;
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_EQ(RecordedJumpTicks(), 3) << ReadFile(Path("recording.txt"));
}

TEST_F(Live, DraggingInTheViewSteersAndTheRightButtonJumps) {
    padtrail_live::Options options;
    options.record = Path("recording.txt");
    Start(options);
    ASSERT_TRUE(app->frame(12));
    // The view's square is 180 pixels around (200, 200): a press one pixel
    // outside it does not steer, one on its edge steers fully.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 291, 200);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "195,195");
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 291, 200);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 290, 110);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,105");
    SDL_Delay(260);
    ASSERT_TRUE(app->frame(0));
    EXPECT_NE(app->status().find("| mouse | stick +1.00 -1.00"), std::string::npos)
        << app->status();
    Motion(155, 245);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "150,240");
    // The stick at once in the status bar, not a few times a second.
    EXPECT_NE(app->status().find("| stick -0.50 +0.50"), std::string::npos) << app->status();
    // Past the square's edge, the stick goes as far as a stick's axis does.
    Motion(335, 200);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,195");
    Motion(2000, -700);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,105");
    EXPECT_NE(app->status().find("| stick +1.00 -1.00"), std::string::npos) << app->status();
    Motion(-2000, 700);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "105,285");
    EXPECT_NE(app->status().find("| stick -1.00 +1.00"), std::string::npos) << app->status();
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 335, 200);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "195,195");
    // Over a host window the mouse is the window's: with the console moved
    // over the view, a press there neither steers nor jumps.
    Key(SDLK_F6);
    ASSERT_TRUE(app->frame(0));
    ImGui::SetWindowPos("Console", ImVec2(100, 100));
    SDL_WarpMouseInWindow(app->window(), 280, 120);
    Motion(280, 120);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 280, 120);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 280, 120);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "195,195");
    EXPECT_FALSE(Drew(R"("op":"FillBox","size":[16,16]})"));
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 280, 120);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 280, 120);
    Key(SDLK_F6);
    SDL_WarpMouseInWindow(app->window(), 200, 200);
    Motion(200, 200);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    // The right button pressed and let go before the next tick: a jump.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 200, 200);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 200, 200);
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"FillBox","size":[16,16]})"));
    // The smallest views: in 3 pixels, one off the centre is as far as the
    // stick goes; in 1 pixel, which has no half to go, it stays at rest.
    app->host().console.execute("pdt_size 3");
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 201, 199);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find("| mouse | stick +1.00 -1.00"), std::string::npos)
        << app->status();
    // The right button let go elsewhere while dragging does not steer.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 199, 201);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 199, 201);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find("| mouse | stick +1.00 -1.00"), std::string::npos)
        << app->status();
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 201, 199);
    app->host().console.execute("pdt_size 1");
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 200);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find("| mouse | stick +0.00 +0.00"), std::string::npos)
        << app->status();
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 200);
    // The right button held jumps at every tick until it is let go: with the
    // two taps', five ticks.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 200, 200);
    ASSERT_TRUE(app->frame(3));
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 200, 200);
    ASSERT_TRUE(app->frame(1));
    // Off the diagonal, each axis by its own: the view around (400, 250), a
    // press a pixel below it or right of it does not steer. (The view shows
    // the jump still: the status bar tells the stick.)
    app->host().console.execute("pdt_size 180");
    app->host().console.execute("pdt_posx 400");
    app->host().console.execute("pdt_posy 250");
    for (const auto& [x, y] : {std::pair{400, 341}, std::pair{491, 250}}) {
        Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
        ASSERT_TRUE(app->frame(1));
        EXPECT_NE(app->status().find(" stick +0.00 +0.00"), std::string::npos) << app->status();
        Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
    }
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 490, 160);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find(" stick +1.00 -1.00"), std::string::npos) << app->status();
    Motion(355, 295);
    ASSERT_TRUE(app->frame(1));
    EXPECT_NE(app->status().find(" stick -0.50 +0.50"), std::string::npos) << app->status();
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 355, 295);
    ASSERT_TRUE(app->frame(1));
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_EQ(RecordedJumpTicks(), 5) << ReadFile(Path("recording.txt"));
}

// WASD and the arrows move the stick as far as it goes, up on screen for W,
// in about a sixth of a second, and back to the centre when let go.
TEST_F(Live, TheKeysMoveTheStickAsAStickWould) {
    Start();
    ASSERT_TRUE(app->frame(12));
    const struct {
        SDL_Keycode key;
        const char* half_way;
        const char* full;
    } keys[] = {
        {SDLK_w, "195,150", "195,105"}, {SDLK_UP, "195,150", "195,105"},
        {SDLK_s, "195,240", "195,285"}, {SDLK_DOWN, "195,240", "195,285"},
        {SDLK_a, "150,195", "105,195"}, {SDLK_LEFT, "150,195", "105,195"},
        {SDLK_d, "240,195", "285,195"}, {SDLK_RIGHT, "240,195", "285,195"},
    };
    for (const auto& k : keys) {
        const char* name = SDL_GetKeyName(k.key);
        Key(k.key);
        ASSERT_TRUE(app->frame(10));  // 10 ticks: half of the travel
        EXPECT_EQ(Newest(), k.half_way) << name;
        ASSERT_TRUE(app->frame(10));
        EXPECT_EQ(Newest(), k.full) << name;
        if (k.key == SDLK_w) {
            SDL_Delay(260);  // the status bar's counters are a quarter second behind
            ASSERT_TRUE(app->frame(0));
            EXPECT_NE(app->status().find(fmt::format(
                          "| keyboard | stick +0.00 -1.00      | tick {} |", app->ticks())),
                      std::string::npos)
                << app->status();
        }
        ASSERT_TRUE(app->frame(10));
        EXPECT_EQ(Newest(), k.full) << name << " goes no further";
        Key(k.key, SDL_KEYUP);
        ASSERT_TRUE(app->frame(20));
        EXPECT_EQ(Newest(), "195,195") << name << " let go";
    }
    // Both ways at once cancel out.
    Key(SDLK_a);
    Key(SDLK_RIGHT);
    ASSERT_TRUE(app->frame(20));
    EXPECT_EQ(Newest(), "195,195");
    Key(SDLK_a, SDL_KEYUP);
    Key(SDLK_RIGHT, SDL_KEYUP);
    // A text field has the keyboard: the keys type, the stick stays.
    Key(SDLK_F6);
    ASSERT_TRUE(app->frame(1));
    Key(SDLK_d);
    ASSERT_TRUE(app->frame(20));
    EXPECT_EQ(Newest(), "195,195");
    Key(SDLK_d, SDL_KEYUP);
    // Nor does Space jump, even tapped between two ticks; the mouse still
    // steers in the view.
    Tap(SDLK_SPACE);
    ASSERT_TRUE(app->frame(1));
    EXPECT_FALSE(Drew(R"("op":"FillBox","size":[16,16]})"));
    SDL_WarpMouseInWindow(app->window(), 290, 110);
    ASSERT_TRUE(app->frame(0));
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 290, 110);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Newest(), "285,105");
}

// Input runs at 120 ticks a second of real time, whatever the frames do, and
// the game's clock with it: 1/120 s a tick.
TEST_F(Live, TheGameRunsAtOneHundredAndTwentyTicksASecond) {
    Start();
    // Real time counts from the window's opening: the first frame is not ahead.
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(app->frame());
    const double first =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    EXPECT_LE(app->ticks(), static_cast<std::int64_t>(first * 120) + 1) << first << " s";
    // Real time counts from the frame before: it is in the first frame's ticks.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(app->frame(0));
    const auto ticks_before = app->ticks();
    const double clock_before = app->host().game.clock();
    double seconds = 0;
    while (seconds < 0.5) {
        SDL_Delay(5);
        ASSERT_TRUE(app->frame());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const auto ran = app->ticks() - ticks_before;
    // Never ahead of real time; behind it by no more than a slow frame's
    // ticks can lag (a loaded machine, a sanitizer).
    EXPECT_LE(ran, static_cast<std::int64_t>(seconds * 120) + 1) << seconds << " s";
    EXPECT_GE(ran, static_cast<std::int64_t>(seconds * 120 * 0.4)) << seconds << " s";
    EXPECT_NEAR(app->host().game.clock() - clock_before, static_cast<double>(ran) / 120, 1e-9);
}

TEST_F(Live, TheGameKeysChangeTheGameAndPauseAndAreRecorded) {
    padtrail_live::Options options;
    options.record = Path("recording.txt");
    Start(options);
    ASSERT_TRUE(app->frame(12));
    EXPECT_EQ(app->ticks(), 12);  // counted from the first
    auto shows = [&](const std::string& text) {
        return app->status().find(text) != std::string::npos;
    };
    // F3 goes round the modes from training; F4 ends the match and F7 takes
    // the local car away, both toggles; F8 counts the cars up to 4 and round.
    for (const char* mode : {"offline", "online", "menu", "training"}) {
        Tap(SDLK_F3);
        EXPECT_TRUE(shows(std::string(" ") + mode + " | match running")) << app->status();
    }
    Tap(SDLK_F4);
    Tap(SDLK_F7);
    EXPECT_TRUE(shows("| match ended | no local car | cars 1 |")) << app->status();
    for (const char* cars : {"cars 2", "cars 3", "cars 4", "cars 0"}) {
        Tap(SDLK_F8);
        EXPECT_TRUE(shows(cars)) << app->status();
    }
    Tap(SDLK_F4);
    Tap(SDLK_F7);
    EXPECT_TRUE(shows("| match running | local car | cars 0 |")) << app->status();

    // P stops real time; "." then runs one tick; P again lets it run. The
    // notice has a line of its own in the status bar.
    EXPECT_LT(ImGui::FindWindowByName("##status")->Size.y, 2 * ImGui::GetFrameHeight());
    Tap(SDLK_PERIOD);  // not paused: no tick is kept for later
    const auto running = app->ticks();
    Tap(SDLK_p);
    EXPECT_EQ(app->ticks(), running);  // paused from the frame P came in
    EXPECT_TRUE(shows("\npaused")) << app->status();
    EXPECT_EQ(ImGui::FindWindowByName("##status")->Size.y, 2 * ImGui::GetFrameHeight());
    const auto paused = app->ticks();
    SDL_Delay(100);
    ASSERT_TRUE(app->frame());
    EXPECT_EQ(app->ticks(), paused);
    Key(SDLK_w);  // another key is no step
    ASSERT_TRUE(app->frame());
    Key(SDLK_w, SDL_KEYUP);
    ASSERT_TRUE(app->frame());
    EXPECT_EQ(app->ticks(), paused);
    Key(SDLK_PERIOD);
    ASSERT_TRUE(app->frame());
    Key(SDLK_PERIOD, SDL_KEYUP);
    ASSERT_TRUE(app->frame());
    EXPECT_EQ(app->ticks(), paused + 1);
    Tap(SDLK_p);
    EXPECT_FALSE(shows("paused")) << app->status();
    ASSERT_TRUE(app->frame());
    SDL_Delay(100);
    ASSERT_TRUE(app->frame());
    EXPECT_GE(app->ticks(), paused + 1 + 6);  // about 12 ticks in 0.1 s
    ASSERT_EQ(app->close(), 0) << err.str();

    const std::string recording = ReadFile(Path("recording.txt"));
    for (const char* line :
         {"mode offline\n", "mode online\n", "mode menu\n", "mode training\n", "match ended\n",
          "car none\n", "cars 2\n", "cars 0\n", "match running\n", "car local\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << line << recording;
    EXPECT_EQ(recording.find("unload"), std::string::npos) << recording;  // none reloads
    ExpectTheRecordingReplaysTheSame();
}

// Every recording starts with the whole game state and every setting, even
// on a fresh data folder where nothing was loaded: replayed anywhere, it
// draws what the window drew.
TEST_F(Live, ARecordingStartsWithTheWholeStateAndEverySetting) {
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    padtrail_live::Options options;
    options.record = Path("recording.txt");
    Start(options);
    ASSERT_TRUE(app->frame(12));
    ASSERT_EQ(app->close(), 0) << err.str();
    // F9's, started later in another session, from the state of then.
    Start();
    ASSERT_TRUE(app->frame(12));
    Tap(SDLK_F3);  // offline, where an ended match hides the view
    Tap(SDLK_F4);
    Tap(SDLK_F8);
    Tap(SDLK_F7);
    Key(SDLK_F9);
    ASSERT_TRUE(app->frame(0));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->frame(6));
    EXPECT_TRUE(app->last_frame().calls.empty());
    Key(SDLK_F9);
    ASSERT_TRUE(app->frame(0));
    ASSERT_EQ(app->close(), 0) << err.str();
    std::filesystem::current_path(before);

    const auto settings_before_input = [](const std::string& text) {
        const std::string head = text.substr(0, text.find("\ntick "));
        int count = 0;
        for (std::size_t at = 0; (at = head.find("\nconsole \"pdt_", at)) != std::string::npos;
             ++at)
            ++count;
        return count;
    };
    const std::string started = ReadFile(Path("recording.txt"));
    EXPECT_EQ(settings_before_input(started), 22) << started;
    EXPECT_NE(started.find("mode training\nmatch running\ncars 1\ncar local\n"), std::string::npos)
        << started;
    const std::string f9 = ReadFile(Path("padtrail-live-recording-1.txt"));
    EXPECT_EQ(settings_before_input(f9), 22) << f9;
    EXPECT_NE(f9.find("mode offline\nmatch ended\ncars 2\ncar none\n"), std::string::npos) << f9;
    std::ostringstream host_out, host_err;
    ASSERT_EQ(padtrail_host::run({Path("padtrail-live-recording-1.txt"), "--data", Path("replayed"),
                                  "--trace", Path("replayed.jsonl")},
                                 std::filesystem::path(PADTRAIL_MODULE).parent_path().string(),
                                 host_out, host_err),
              0)
        << host_err.str();
    EXPECT_EQ(ReadFile(Path("replayed.jsonl")), "");  // the live view drew nothing either
}

// --fps N: a frame every 1/N s at most, drawn or the same picture as before.
// Pacing counts again from a frame that fell behind, so N frames take at
// least N - 2 periods.
TEST_F(Live, FramesArePacedByTheClock) {
    padtrail_live::Options options;
    options.fps = 25;
    Start(options);
    ASSERT_TRUE(app->frame(12));
    const auto take = [&](bool changing) {
        const auto began = std::chrono::steady_clock::now();
        for (int i = 0; i < 6; ++i) {
            if (changing)
                app->host().console.execute(i % 2 ? "pdt_size 250" : "pdt_size 260");
            EXPECT_TRUE(app->frame());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    };
    const auto drawn_from = app->skipped_frames();
    EXPECT_GE(take(true), 4 * 0.04);
    EXPECT_EQ(app->skipped_frames(), drawn_from);  // each frame drawn
    // The status bar's frame time is a drawn frame's too, not only one at rest.
    SDL_Delay(260);
    app->host().console.execute("pdt_size 270");
    ASSERT_TRUE(app->frame());
    EXPECT_EQ(app->skipped_frames(), drawn_from);
    const std::string line = app->status().substr(0, app->status().find('\n'));
    EXPECT_TRUE(line.ends_with(" ms") && !line.ends_with(" 0.0 ms") && !line.ends_with("-- ms"))
        << line;
    const auto skipped = app->skipped_frames();
    EXPECT_GE(take(false), 4 * 0.04);
    EXPECT_GT(app->skipped_frames(), skipped);  // at rest: the same picture
}

TEST_F(Live, APictureAtRestIsNotDrawnAgain) {
    padtrail_live::Options options;
    options.stats = true;
    Start(options);
    ASSERT_TRUE(app->frame(12));
    ASSERT_TRUE(app->frame(1));
    const auto before = app->skipped_frames();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->frame(1));  // the stick at rest: the same picture
    EXPECT_GE(app->skipped_frames(), before + 4);
    // An event that changes nothing is no reason to draw (a frame may still be
    // drawn for the status bar's refresh, a few times a second).
    int extra = 0;
    bool not_drawn = false;
    while (!not_drawn && extra < 3) {
        Key(SDLK_z, SDL_KEYUP);
        const auto unchanged = app->skipped_frames();
        ASSERT_TRUE(app->frame(0));
        ++extra;
        not_drawn = app->skipped_frames() == unchanged + 1;
    }
    EXPECT_TRUE(not_drawn);
    app->host().console.execute("pdt_size 250");  // a change shows in the next frame
    const auto still = app->skipped_frames();
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(app->skipped_frames(), still);
    // Uncovered or shown again, the window is drawn again, the same picture or not.
    ASSERT_TRUE(app->frame(1));
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(app->window());
    SDL_PushEvent(&exposed);
    const auto at_rest = app->skipped_frames();
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(app->skipped_frames(), at_rest);
    // --stats: the frames, those drawn and those not drawn again, said once at
    // the end.
    const auto skipped = app->skipped_frames();
    ASSERT_EQ(app->close(), 0);
    ASSERT_EQ(app->close(), 0);
    EXPECT_FALSE(app->frame(1));  // closed: no frame more
    const std::string text = err.str();
    int frames = 0, drawn = 0, same = 0, end = 0;
    double seconds = 0, plugin_ms = 0, imgui_ms = 0, core = 0;
    ASSERT_EQ(std::sscanf(text.c_str(),
                          "padtrail-live: %d frames in %lf s, %d drawn (%d the same as the one "
                          "before, not drawn again); CPU a drawn frame: the plugin's drawing %lf "
                          "ms, Dear ImGui's windows and rendering %lf ms; the program used %lf%% "
                          "of one core\n%n",
                          &frames, &seconds, &drawn, &same, &plugin_ms, &imgui_ms, &core, &end),
              7)
        << text;
    EXPECT_EQ(static_cast<std::size_t>(end), text.size()) << text;  // once
    EXPECT_LT(seconds, 60);                                         // since the window opened
    EXPECT_EQ(frames, 10 + extra);
    EXPECT_EQ(drawn + same, 10 + extra);
    EXPECT_EQ(same, skipped);
    // CPU time a drawn frame, in milliseconds: some, and far less than a
    // second. Windows counts a thread's time in scheduler ticks (about 16 ms),
    // so there a few frames of the plugin's drawing can read 0.
#ifdef _WIN32
    EXPECT_GE(plugin_ms, 0) << text;
#else
    EXPECT_GT(plugin_ms, 0) << text;
#endif
    EXPECT_GT(imgui_ms, 0) << text;
    EXPECT_LT(plugin_ms + imgui_ms, 1000) << text;
    // The share of a core counts from the window's opening, not the process's
    // start: never more than every core.
    EXPECT_LE(core, 100.0 * std::max(1u, std::thread::hardware_concurrency())) << text;
}

TEST_F(Live, AScreenshotShowsTheView) {
    padtrail_live::Options options;
    options.screenshot = Path("shot.png");
    options.frames = 3;
    Start(options);
    Key(SDLK_F1);
    ASSERT_TRUE(app->frame(10));
    const ImGuiWindow* keys = ImGui::FindWindowByName("Keys");
    ASSERT_NE(keys, nullptr);
    const ImVec2 keys_at = keys->Pos, keys_size = keys->Size;
    while (app->frame(10)) {
    }
    // Its status bar shows the counters of its moment, not of their last
    // refresh a quarter second before.
    EXPECT_NE(app->status().find(" tick 30 "), std::string::npos) << app->status();
    ASSERT_EQ(app->close(), 0) << err.str();
    pictures::Image shot;
    std::string error;
    ASSERT_TRUE(pictures::read_png(Path("shot.png"), shot, error)) << error;
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    // The newest icons sit on the view's centre, white.
    EXPECT_EQ(shot.at(200, 200), 0xFFFFFFFFu);
    // The outline: (193, 189, 189) at alpha 204 over the backdrop beside it.
    const std::uint32_t edge = shot.at(110, 150), behind = shot.at(112, 150);
    const double a = 204.0 / 255.0;
    const auto blended = [&](int shift, int channel) {
        return std::abs(static_cast<double>(edge >> shift & 0xFF) -
                        (channel * a + (behind >> shift & 0xFF) * (1 - a))) <= 1.5;
    };
    EXPECT_TRUE(blended(16, 193) && blended(8, 189) && blended(0, 189))
        << std::hex << edge << " over " << behind;
    // The status bar along the bottom, across the whole width: Dear ImGui's
    // window colour (15, 15, 15) at three quarters over the background
    // #202428, in its padding left of the text and at its right end.
    for (const int x : {4, 1275}) {
        const std::uint32_t bar = shot.at(x, 710);
        const auto over = [&](int shift, int background) {
            return std::abs(static_cast<double>(bar >> shift & 0xFF) -
                            (15 * 0.75 + background * 0.25)) <= 1.5;
        };
        EXPECT_TRUE(over(16, 0x20) && over(8, 0x24) && over(0, 0x28))
            << x << ": " << std::hex << bar;
    }
    // The keys on the other half, their backdrop the legend's: the window
    // colour at 0.85 over the background, in their padding.
    const std::uint32_t backdrop =
        shot.at(static_cast<int>(keys_at.x) + 3, static_cast<int>(keys_at.y + keys_size.y) - 3);
    const auto keys_over = [&](int shift, int background) {
        return std::abs(static_cast<double>(backdrop >> shift & 0xFF) -
                        (15 * 0.85 + background * 0.15)) <= 1.5;
    };
    EXPECT_GT(keys_at.x, 640);
    EXPECT_TRUE(keys_over(16, 0x20) && keys_over(8, 0x24) && keys_over(0, 0x28))
        << std::hex << backdrop;
}

// The live window draws what the pictures draw: the screenshot's view is the
// picture of the same frame, but for the edges Dear ImGui smooths.
// The legend shows, beside what each colour means, the colour the settings
// in effect give it: the swatches, top to bottom, in the rows' order.
TEST_F(Live, TheLegendShowsEachColourOfTheSettingsBesideWhatItMeans) {
    padtrail_live::Options options;
    options.legend = true;
    options.screenshot = Path("legend.png");
    options.frames = 10;  // the legend sizes itself over its first frames
    Start(options);
    const struct {
        const char* variable;
        std::uint32_t rgb;
    } rows[] = {
        {"pdt_color_default_start", 0xFF0000}, {"pdt_color_default_end", 0x00FF00},
        {"pdt_color_pre_start", 0x0000FF},     {"pdt_color_pre_end", 0xFFFF00},
        {"pdt_color_post_start", 0xFF00FF},    {"pdt_color_post_end", 0x00FFFF},
        {"pdt_color_jump_icon", 0xFF8000},     {"pdt_color_outer_box", 0x8000FF},
    };
    for (const auto& row : rows)
        app->host().console.execute(fmt::format("{} \"#{:06X}FF\"", row.variable, row.rgb));
    // The console keeps channels beyond 0 to 255 as they are given; the swatch
    // shows each at its nearest end, not spilled into the next channel.
    app->host().console.execute("pdt_color_default_start \"(300.5, -4, 0, 999)\"");
    ImVec2 at, size;
    int side = 0;
    while (app->frame(1)) {
        const ImGuiWindow* legend = ImGui::FindWindowByName("Colours");
        ASSERT_NE(legend, nullptr);
        at = legend->Pos;
        size = legend->Size;
        side = static_cast<int>(ImGui::GetTextLineHeight());
    }
    ASSERT_EQ(app->close(), 0) << err.str();
    pictures::Image shot;
    std::string error;
    ASSERT_TRUE(pictures::read_png(Path("legend.png"), shot, error)) << error;
    // Down the window's left edge, each of the eight colours in turn.
    auto a_swatch = [&](std::uint32_t rgb) {
        return std::any_of(std::begin(rows), std::end(rows),
                           [&](const auto& row) { return row.rgb == rgb; });
    };
    std::vector<std::uint32_t> seen;
    for (int y = std::max(0, static_cast<int>(at.y));
         y < static_cast<int>(at.y + size.y) && y < shot.height; ++y)
        for (int x = std::max(0, static_cast<int>(at.x)); x < static_cast<int>(at.x) + 40; ++x) {
            const std::uint32_t rgb = shot.at(x, y) & 0xFFFFFF;
            if (a_swatch(rgb)) {
                if (seen.empty() || seen.back() != rgb)
                    seen.push_back(rgb);
                break;
            }
        }
    std::vector<std::uint32_t> expected;
    for (const auto& row : rows)
        expected.push_back(row.rgb);
    EXPECT_EQ(seen, expected);
    // Each a square a line of text high, its label on the same line to its right.
    for (const auto& row : rows) {
        int left = shot.width, right = -1, top = shot.height, bottom = -1, count = 0;
        for (int y = std::max(0, static_cast<int>(at.y));
             y < static_cast<int>(at.y + size.y) && y < shot.height; ++y)
            for (int x = std::max(0, static_cast<int>(at.x));
                 x < static_cast<int>(at.x + size.x) && x < shot.width; ++x)
                if ((shot.at(x, y) & 0xFFFFFF) == row.rgb) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    ++count;
                }
        EXPECT_EQ(count, side * side) << row.variable;
        EXPECT_EQ(right - left + 1, side) << row.variable;
        EXPECT_EQ(bottom - top + 1, side) << row.variable;
        bool label = false;
        for (int y = top; y <= bottom && !label; ++y)
            for (int x = right + 1; x < static_cast<int>(at.x + size.x) && !label; ++x)
                label = (shot.at(x, y) >> 8 & 0xFF) > 160;  // the text's light pixels
        EXPECT_TRUE(label) << row.variable;
    }
    // Its backdrop: Dear ImGui's window colour (15, 15, 15) at 0.85 over the
    // background #202428, in its padding below the last row.
    const std::uint32_t behind =
        shot.at(static_cast<int>(at.x) + 3, static_cast<int>(at.y + size.y) - 3);
    const auto over = [&](int shift, int background) {
        return std::abs(static_cast<double>(behind >> shift & 0xFF) -
                        (15 * 0.85 + background * 0.15)) <= 1.5;
    };
    EXPECT_TRUE(over(16, 0x20) && over(8, 0x24) && over(0, 0x28)) << std::hex << behind;
    // Beside the view, level with its top: to its right (the view's square
    // ends at 290, then the margin of 10), or, with no room there, to its left.
    EXPECT_EQ(at.x, 300);
    EXPECT_EQ(at.y, 110);
    padtrail_live::Options again;
    again.legend = true;
    Start(again);
    app->host().console.execute("pdt_posx 1100");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->frame(0));
    const ImGuiWindow* legend = ImGui::FindWindowByName("Colours");
    EXPECT_EQ(legend->Pos.x + legend->Size.x, 1100 - 90 - 10);
    EXPECT_EQ(legend->Pos.y, 110);
    // The room it needs on the right: 220 pixels, and one more.
    app->host().console.execute("pdt_posx 959");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(legend->Pos.x, 959 + 90 + 10);
    app->host().console.execute("pdt_posx 960");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(legend->Pos.x + legend->Size.x, 960 - 90 - 10);
}

TEST_F(Live, TheWindowShowsWhatThePicturesShow) {
    std::ofstream(Path("play.txt")) << "tick 24 0 0 0\ntick 2 0.8 -0.6 0\ntick 2 -0.7 0.4 0\n"
                                       "tick 2 0.2 0.9 0\n";
    padtrail_live::Options options;
    options.replay = Path("play.txt");
    options.screenshot = Path("shot.png");
    options.frames = 3;
    options.size = {400, 640};  // higher than wide: its rows and columns each their own
    Start(options);
    while (app->frame(10)) {
    }
    const host::Frame shown = app->last_frame();
    ASSERT_EQ(app->close(), 0) << err.str();
    pictures::Image shot;
    std::string error;
    ASSERT_TRUE(pictures::read_png(Path("shot.png"), shot, error)) << error;
    ASSERT_EQ(shot.width, 400);
    ASSERT_EQ(shot.height, 640);
    const pictures::Image picture = pictures::rasterize(shown, pictures::Crop{100, 100, 200, 200});
    int differ = 0, lit = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t a = shot.at(100 + x, 100 + y), b = picture.at(x, y);
            int most = 0;
            for (const int shift : {0, 8, 16})
                most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
            differ += most > 40;
            lit += b != pictures::kBackground;
        }
    EXPECT_GT(lit, 2000);
    EXPECT_LT(differ, lit / 100);
}

// Two windows starting at once: each removes the copies killed programs left,
// and neither takes the other's for one before its loader has it.
// A run that ends by itself (--screenshot after --frames) is a script's, not
// a player's session: the window's state file stays as it was found.
TEST(LiveState, ARunThatEndsByItselfKeepsNothing) {
    TempFolder folder;
    const std::filesystem::path data = folder.path() / "data";
    std::ostringstream out, err;
    EXPECT_EQ(padtrail_live::run({"--plugin", PADTRAIL_MODULE, "--data", data.string(), "--overlay",
                                  "--background", "transparent", "--screenshot",
                                  (folder.path() / "s.png").string(), "--frames", "5"},
                                 ".", out, err),
              0)
        << err.str();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "s.png"));
    EXPECT_FALSE(std::filesystem::exists(data / "padtrail-live-window.txt"));
}

TEST(ModuleCopy, IsHeldUntilTheLoaderHasIt) {
    namespace fs = std::filesystem;
    std::string error;
    outputs::ModuleCopy copy;
    ASSERT_TRUE(copy.make(PADTRAIL_MODULE, error)) << error;
    const fs::path target = copy.path().parent_path() /
                            ("padtrail-live-" + fs::path(PADTRAIL_MODULE).filename().string());
    atomic_file::remove_stale_temporaries(target);
    EXPECT_TRUE(fs::exists(copy.path()));
    // Let go, it is one a killed program could have left.
    copy.let_go();
    atomic_file::remove_stale_temporaries(target);
    EXPECT_FALSE(fs::exists(copy.path()));
#ifndef _WIN32
    // Let go again (as it ends), it closes nothing else: not the standard input.
    const bool input_open = ::fcntl(0, F_GETFD) != -1;
    copy.let_go();
    EXPECT_EQ(::fcntl(0, F_GETFD) != -1, input_open);
#endif
}

TEST(LiveCommandLine, BadArgumentsStopBeforeAWindowOpens) {
    TempFolder folder;
    const std::string script = (folder.path() / "bad.txt").string();
    std::ofstream(script) << "tick 1 0 0 0\njump\n";
    const std::string replay = (folder.path() / "replay.txt").string();
    std::ofstream(replay) << "tick 1 0 0 0\n";
    const std::string data = (folder.path() / "data").string();
    const std::string file = (folder.path() / "file.txt").string();
    std::ofstream(file) << "a file";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } rows[] = {
        {{"--size", "100x100"},
         2,
         "padtrail-live: --size takes WIDTHxHEIGHT from 320x240 to 7680x4320, like 1280x720\n"},
        {{"--size", "319x240", "--plugin", "none.so"}, 2, "--size takes WIDTHxHEIGHT from 320x240"},
        {{"--size", "320x239", "--plugin", "none.so"}, 2, "--size takes WIDTHxHEIGHT from 320x240"},
        {{"--size", "7681x240", "--plugin", "none.so"},
         2,
         "--size takes WIDTHxHEIGHT from 320x240"},
        {{"--size", "7680x4321", "--plugin", "none.so"},
         2,
         "--size takes WIDTHxHEIGHT from 320x240"},
        {{"--frames", "1", "--plugin", "none.so"}, 2, "--frames requires --screenshot"},
        {{"word"}, 2, "padtrail-live: unexpected argument \"word\" (see --help)\n"},
        {{"--replay="}, 2, "padtrail-live: --replay needs a file name\n"},
        // A flag takes a number or a yes or a no after "=".
        {{"--stats=abc"}, 2, "padtrail-live: --stats: \"abc\" is not a number (see --help)\n"},
        {{"--fps", "0"}, 2, "--fps"},
        {{"--screenshot", "a.png"}, 2, "--screenshot requires --frames"},
        {{"--bogus"}, 2, "unknown option --bogus"},
        {{"--replay", folder.path().string()}, 2, "it is a folder"},
        {{"--replay", script}, 2, script + ":2: unknown directive \"jump\""},
        {{"--plugin", (folder.path() / "none.so").string()},
         1,
         "padtrail-live: no plugin module at " + (folder.path() / "none.so").string() +
             " (build it, or name it with --plugin)\n"},
        {{"--fps", "abc"}, 2, "--fps: \"abc\" is not a number"},
        {{"--fps", "1001"}, 2, "--fps: 1001 is not from 1 to 1000"},
        {{"--fps", "-5"}, 2, "--fps: -5 is not from 1 to 1000"},
        {{"--jump-button", "-1"}, 2, "--jump-button: -1 is not from 0 to 255"},
        {{"--frames", "-1", "--screenshot", "a.png"}, 2, "--frames: -1 is not from 1 to 1000000"},
        {{"--fps", "-"}, 2, "--fps: \"-\" is not a number"},
        {{"--frames", "1000001", "--screenshot", "a.png"}, 2, "1000001 is not from 1 to 1000000"},
        // The longest text read as a number, and one digit more than a long
        // long may hold, which must not throw.
        {{"--fps", "999999999999999999"}, 2, "999999999999999999 is not from 1 to 1000"},
        {{"--fps", "9999999999999999999"}, 2, "\"9999999999999999999\" is not a number"},
        {{"--fps", std::string(70, '7') + "x"},
         2,
         "\"" + std::string(60, '7') + "... (71 bytes)\" is not a number"},
        {{"--record="}, 2, "padtrail-live: --record needs a file name"},
        {{"--record", "--legend"}, 2, "--record needs a file name, not the option --legend"},
        {{"--replay", replay, "--record", replay}, 2, "--record names the replayed script"},
        {{"--plugin", PADTRAIL_MODULE, "--screenshot", PADTRAIL_MODULE, "--frames", "1"},
         2,
         "--screenshot names the plugin module"},
        {{"--data", data, "--trace", data + "/cfg/Padtrail.cfg"}, 2, "--trace names the cfg file"},
        {{"--data", data, "--record", data}, 2, "--record names the data folder"},
        {{"--data", data, "--record", data + "/padtrail-live-window.txt"},
         2,
         "--record names the window's state file"},
        {{"--data", data, "--screenshot", data + "/padtrail-live-window.txt", "--frames", "1"},
         2,
         "--screenshot names the window's state file"},
        {{"--plugin", PADTRAIL_MODULE, "--data", file},
         1,
         "padtrail-live: cannot use the data folder " + file},
        {{"--plugin", file, "--data", data, "--screenshot", folder.path().string() + "/shot.png",
          "--frames", "1"},
         1,
         "padtrail-live: cannot load the plugin: " + file + ": "},
        {{"--background", "00FF00"},
         2,
         "padtrail-live: --background takes transparent, #RRGGBB or #RRGGBBAA, like #00FF00\n"},
        {{"--background", "#00FF0"}, 2, "--background takes transparent, #RRGGBB"},
        {{"--background", "#00FF000"}, 2, "--background takes transparent, #RRGGBB"},
        {{"--background", "#00FG00"}, 2, "--background takes transparent, #RRGGBB"},
        {{"--background", "#-0FF00"}, 2, "--background takes transparent, #RRGGBB"},
        {{"--background", "#+0FF00"}, 2, "--background takes transparent, #RRGGBB"},
        {{"--background="}, 2, "--background"},
    };
    for (const auto& row : rows) {
        std::ostringstream out, err;
        EXPECT_EQ(padtrail_live::run(row.args, ".", out, err), row.status) << row.message;
        EXPECT_NE(err.str().find(row.message), std::string::npos) << err.str();
    }
    EXPECT_EQ(ReadFile(replay), "tick 1 0 0 0\n");
    std::ostringstream out, err;
    // A script's own fault is named by its place, as padtrail-host names it.
    EXPECT_EQ(padtrail_live::run({"--replay", script}, ".", out, err), 2);
    EXPECT_EQ(err.str(), script + ":2: unknown directive \"jump\"\n");
    EXPECT_EQ(padtrail_live::run({"--help"}, ".", out, err), 0);
    // Every key, in the help and in the keys window (F1), a line each there.
    const std::string keys = std::string("\n") + padtrail_live::keys_window_text();
    std::string help = out.str();
    std::replace(help.begin(), help.end(), '\n', ' ');  // its lines wrapped
    for (const padtrail_live::KeyBinding& key : padtrail_live::key_table()) {
        EXPECT_NE(help.find(std::string(key.name) + " " + key.brief), std::string::npos)
            << key.name;
        EXPECT_NE(keys.find(std::string("\n") + key.name + " "), std::string::npos) << key.name;
    }
    EXPECT_NE(keys.find("left stick, south button jumps"), std::string::npos);
    EXPECT_NE(keys.find("WASD or the arrows (Space jumps)"), std::string::npos);
    EXPECT_NE(keys.find("view (right button jumps)"), std::string::npos);
    EXPECT_NE(keys.find("\n  windows; drag it to move it, the wheel or its edges size it"),
              std::string::npos);
    EXPECT_NE(out.str().find("F12 screenshot, O overlay"), std::string::npos);
    // Every option, with what its value is and what it does.
    for (const char* option :
         {"--plugin PATH", "--data DIR", "--trace FILE", "--size WxH", "--fps N", "--record FILE",
          "--replay SESSION", "--screenshot FILE", "--frames N", "--stats", "--settings-window",
          "--legend", "--overlay", "--background COLOUR"})
        EXPECT_NE(OptionHelp(out.str(), option), "") << option;
    // The defaults the README states, and what the window is played at.
    const struct {
        const char* option;
        const char* says;
    } defaults[] = {
        {"--size WxH", "the screen size the plugin sees when it loads (default 1280x720)"},
        {"--fps N", "paced by the clock (default: the display's refresh rate, at most 60)"},
        {"--overlay", "borderless window above the others (O toggles; without this flag it"},
        {"--background COLOUR", "for a capture program to key out (default #202428)"},
    };
    for (const auto& row : defaults)
        EXPECT_NE(OptionHelp(out.str(), row.option).find(row.says), std::string::npos) << row.says;
    EXPECT_NE(out.str().find("the mouse at 120 input ticks\na second."), std::string::npos);
    EXPECT_EQ(padtrail_live::run({"--version"}, ".", out, err), 0);
    EXPECT_EQ(out.str().substr(out.str().rfind("padtrail-live ")),
              std::string("padtrail-live ") + PADTRAIL_VERSION + "\n");
    EXPECT_NE(out.str().find("\nExit status: 0 success, 2 bad arguments, 1 any other failure (no "
                             "display, no\nusable OpenGL, no module).\n"),
              std::string::npos);
}

// A frame is drawn again when anything Dear ImGui hands the renderer differs
// from the last picture drawn, even with every vertex the same: the order of
// the indices, a clip rectangle, a texture, an offset, a count, the display's
// size.
TEST(LiveWindow, APictureDiffersInAnythingTheRendererIsHanded) {
    padtrail_live::LiveWindow window;
    std::string error;
    ASSERT_TRUE(window.open({300, 200}, false, error)) << error;
    auto frame = [&](void (*change)(ImDrawData&)) {
        window.begin_frame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        list->AddRectFilled({10, 10}, {60, 40}, IM_COL32(200, 40, 40, 255));
        list->AddTriangleFilled({70, 10}, {90, 40}, {70, 40}, IM_COL32(40, 200, 40, 255));
        ImGui::Render();
        change(*ImGui::GetDrawData());
        return window.same_picture_as_last();
    };
    auto as_it_is = [](ImDrawData&) {};
    EXPECT_FALSE(frame(as_it_is));  // the first is always drawn
    EXPECT_TRUE(frame(as_it_is));
    const struct {
        const char* what;
        void (*change)(ImDrawData&);
    } rows[] = {
        {"indices",
         [](ImDrawData& draw) {
             ImDrawList& list = *draw.CmdLists[draw.CmdListsCount - 1];
             std::swap(list.IdxBuffer[0], list.IdxBuffer[1]);
         }},
        {"clip rectangle",
         [](ImDrawData& draw) {
             draw.CmdLists[draw.CmdListsCount - 1]->CmdBuffer[0].ClipRect.x += 1;
         }},
        {"texture",
         [](ImDrawData& draw) {
             draw.CmdLists[draw.CmdListsCount - 1]->CmdBuffer[0].TextureId = ImTextureID(7);
         }},
        {"vertex offset",
         [](ImDrawData& draw) {
             draw.CmdLists[draw.CmdListsCount - 1]->CmdBuffer[0].VtxOffset += 1;
         }},
        {"index offset",
         [](ImDrawData& draw) {
             draw.CmdLists[draw.CmdListsCount - 1]->CmdBuffer[0].IdxOffset += 3;
         }},
        {"element count",
         [](ImDrawData& draw) {
             draw.CmdLists[draw.CmdListsCount - 1]->CmdBuffer[0].ElemCount -= 3;
         }},
        {"display size", [](ImDrawData& draw) { draw.DisplaySize.x += 1; }},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(frame(row.change)) << row.what;
        EXPECT_FALSE(frame(as_it_is)) << row.what;
        EXPECT_TRUE(frame(as_it_is)) << row.what;
    }
}

}  // namespace

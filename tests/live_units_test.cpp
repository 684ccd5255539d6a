// padtrail-live's parts that need no window, each on its own: the clock and
// the replay's pace, the status bar's text, the frame figures, when the view
// counts as lost, the command line, the overlay's geometry, where a kept
// place lands and what is kept of the window. No display needed.
//
// Index: LiveClock, LiveStatusBar, LiveStats, ViewLost, LiveCommandLine,
// OverlayGeometry, LiveState.
#include <SDL.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <fmt/format.h>

#include "cpu_time.h"
#include "animation_assembly.h"
#include "frame_stats.h"
#include "report_rate.h"
#include "host_windows.h"
#include "key_table.h"
#include "live_app.h"
#include "live_options.h"
#include "live_state.h"
#include "overlay.h"
#include "plugin_fixture.h"
#include "session_writer.h"
#include "tick_clock.h"
#include "virtual_devices.h"
#include "window_place.h"

namespace {

// The fixed step on its own: 120 ticks a second of the time given, at most 8
// in one frame after a stall (the rest dropped), none while paused but a step.
TEST(LiveClock, TicksFollowTimeAndAStallCatchesUpOnlySoFar) {
    using namespace std::chrono;
    using padtrail_live::kTickSeconds;
    padtrail_live::TickClock clock;
    auto t = padtrail_live::TickClock::Clock::time_point{};
    auto after = [&](double seconds) {
        t += duration_cast<padtrail_live::TickClock::Clock::duration>(duration<double>(seconds));
        return clock.due(t);
    };
    // The loop wakes for each tick at its moment (a microsecond past it).
    const auto near = [](padtrail_live::TickClock::Clock::time_point at,
                         padtrail_live::TickClock::Clock::time_point want) {
        return std::abs(duration<double>(at - want).count()) < 2e-6;
    };
    clock.start(t);
    EXPECT_TRUE(
        near(clock.next_tick_at(), t + duration_cast<padtrail_live::TickClock::Clock::duration>(
                                           duration<double>(kTickSeconds))));
    EXPECT_EQ(after(3.5 * kTickSeconds), 3);
    EXPECT_TRUE(
        near(clock.next_tick_at(), t + duration_cast<padtrail_live::TickClock::Clock::duration>(
                                           duration<double>(0.5 * kTickSeconds))));
    const auto moment = clock.next_tick_at();
    EXPECT_EQ(clock.due(moment), 1);  // woken then, the tick is due
    t = moment;
    EXPECT_EQ(after(0.9 * kTickSeconds), 0);
    EXPECT_EQ(after(0.1 * kTickSeconds), 1);
    EXPECT_EQ(after(8.5 * kTickSeconds), 8);  // eight at once, the half tick still owed
    EXPECT_EQ(after(0.6 * kTickSeconds), 1);
    EXPECT_EQ(after(1.0), 8);                 // a stall of a second
    EXPECT_EQ(after(0.9 * kTickSeconds), 0);  // its time was dropped, not owed
    EXPECT_EQ(after(0.2 * kTickSeconds), 1);
    clock.toggle_pause();
    EXPECT_EQ(after(1.0), 0);
    EXPECT_EQ(clock.next_tick_at(), padtrail_live::TickClock::Clock::time_point::max());
    clock.step();
    EXPECT_EQ(clock.next_tick_at(), t);  // a step is due at once
    EXPECT_EQ(after(0.0), 1);
    EXPECT_EQ(after(1.0), 0);
    clock.toggle_pause();
    EXPECT_EQ(after(kTickSeconds * 1.01), 1);  // the pause is not owed either
    EXPECT_EQ(clock.due(t, 5), 5);
    // A second of frames at 60 a second, in real seconds, is 120 ticks (and
    // a millisecond more, that no rounding of the frames' times loses one).
    padtrail_live::TickClock steady;
    const auto second_start = t;
    steady.start(t);
    int ticks = 0;
    for (int frame = 1; frame <= 60; ++frame)
        ticks += steady.due(second_start + microseconds(1000000) * frame / 60);
    ticks += steady.due(second_start + milliseconds(1001));
    EXPECT_EQ(ticks, 120);
}

// Frames at 10 a second: each due a period after the last was due, a late
// one made up by the next, one more than a period behind counted from now.
TEST(LiveClock, FramesAreDueAPeriodApartAndOneFarBehindStartsAgain) {
    using namespace std::chrono_literals;
    using Clock = padtrail_live::FramePacer::Clock;
    padtrail_live::FramePacer pacer;
    const Clock::time_point t{};
    pacer.start(t);
    const struct {
        std::chrono::milliseconds now, due;
    } rows[] = {
        {30ms, 100ms},   // on time: a period after the start, not after now
        {150ms, 200ms},  // late by half a period: the next keeps the count
        {250ms, 300ms},  //
        {500ms, 400ms},  // a period behind exactly: still made up
        {700ms, 700ms},  // more than a period behind: from now
        {710ms, 800ms},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pacer.next(t + row.now, 10), t + row.due) << row.now.count();
    EXPECT_EQ(pacer.next(t + 800ms, 1000), t + 801ms);
}

// A replayed script, tick by tick: what takes no time comes at once, a tick
// line gives one tick each, a wait passes a tick at a time, frames are the
// window's own.
TEST(LiveClock, AReplayGivesEachTickItsDirectives) {
    using script::Directive;
    using Kind = Directive::Kind;
    padtrail_live::Replay replay(
        {{.kind = Kind::tick, .count = 2, .steer = 0.5f},
         {.kind = Kind::frame},
         {.kind = Kind::console, .text = "pdt_size 100"},
         {.kind = Kind::wait, .seconds = 1.5 * padtrail_live::kTickSeconds},
         {.kind = Kind::mode, .mode = host::GameMode::online}});
    std::vector<std::string> played;
    for (Directive d; replay.next(d);)
        played.push_back(script::format_directive(d));
    EXPECT_EQ(played, (std::vector<std::string>{
                          "tick 1 0.5 0 0", "tick 1 0.5 0 0", "console \"pdt_size\" \"100\"",
                          fmt::format("wait {}", padtrail_live::kTickSeconds),
                          fmt::format("wait {}", padtrail_live::kTickSeconds), "mode online"}));
    EXPECT_FALSE(replay.playing());
    // Still playing while the last directive's ticks or wait go on (the status
    // bar says "replay" until the script's very end).
    const struct {
        Directive last;
        std::vector<bool> playing;
    } ends[] = {
        {{.kind = Kind::tick, .count = 3}, {true, true, false}},
        {{.kind = Kind::wait, .seconds = 2.5 * padtrail_live::kTickSeconds}, {true, true, false}},
    };
    for (const auto& end : ends) {
        padtrail_live::Replay last({end.last});
        std::vector<bool> playing;
        for (Directive d; last.next(d);)
            playing.push_back(last.playing());
        EXPECT_EQ(playing, end.playing) << script::format_directive(end.last);
    }
    // Waits pass in whole ticks, what one overshot taken from the next: the
    // game's clock follows the script's within a tick, however short its waits.
    const struct {
        double first, each;
        int count, ticks;
    } waits[] = {{0.2, 0.001, 120, 39}, {0.2, 0.025, 12, 60}, {0.0, 0.004, 5, 3}};
    for (const auto& row : waits) {
        std::vector<Directive> script{{.kind = Kind::wait, .seconds = row.first}};
        for (int i = 0; i < row.count; ++i)
            script.push_back({.kind = Kind::wait, .seconds = row.each});
        padtrail_live::Replay waited(script);
        int ticks = 0;
        for (Directive d; waited.next(d);)
            ticks += d.kind == Kind::wait;
        EXPECT_EQ(ticks, row.ticks) << row.count << " x " << row.each;
    }
}

TEST(LiveStatusBar, ACutLongControllerNameAndTheFrameTimeLast) {
    padtrail_live::HostWindows windows([](const std::string&) {});
    host::Game game;
    const struct {
        std::string device, shown;
    } rows[] = {
        {std::string(32, 'c'), std::string(32, 'c')},
        {"C" + std::string(32, 'c'), "C" + std::string(28, 'c') + "..."},  // its start kept
    };
    for (const auto& row : rows) {
        padtrail_live::LiveStatus status;
        status.device = row.device;
        const std::string line = windows.status_line(game, status);
        EXPECT_NE(line.find(" | " + row.shown + " | stick +0.00 +0.00      | tick 0 | "),
                  std::string::npos)
            << line;  // before the first tick: at rest
        EXPECT_TRUE(line.starts_with("F1 keys | ")) << line;
        EXPECT_TRUE(line.ends_with(" | recording off | -- ms")) << line;  // no frame timed
    }
}

// Wrapped, the fields keep their order and " | " between them, and a line
// takes the next field whenever it fits inside the bar's 8-pixel padding,
// exactly to the pixel.
TEST(LiveStatusBar, WrapsFieldByFieldToTheWidthInsideItsPadding) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written in the current folder
    unsigned char* pixels = nullptr;
    int atlas_width = 0, atlas_height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &atlas_width, &atlas_height);
    io.DeltaTime = 1.0f / 60;
    padtrail_live::HostWindows windows([](const std::string&) {});
    host::Game game;
    padtrail_live::LiveStatus status;
    status.device = "keyboard";
    status.paused = true;
    status.plugin_loaded = true;
    const padtrail_live::ViewSquare view;
    const std::string whole = windows.status_line(game, status);
    const std::string first_two = whole.substr(0, whole.find(" | ", whole.find(" | ") + 3));
    const std::string first_three = whole.substr(0, whole.find(" | ", first_two.size() + 3));
    io.DisplaySize = ImVec2(100, 100);
    ImGui::NewFrame();  // for its font
    const float exact = ImGui::CalcTextSize(first_two.c_str()).x + 16;
    const float in_the_padding = ImGui::CalcTextSize(first_three.c_str()).x + 8;
    ImGui::EndFrame();
    for (const float width : {exact, in_the_padding, 300.0f, 4000.0f}) {
        io.DisplaySize = ImVec2(width, 600);
        ImGui::NewFrame();
        const std::vector<std::string> lines = windows.status_lines(game, status, view);
        ASSERT_FALSE(lines.empty());
        std::string joined;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            joined += lines[i] + (i + 2 < lines.size() ? " | " : "");
            if (lines[i].find(" | ") != std::string::npos) {  // one field alone may be wider
                EXPECT_LE(ImGui::CalcTextSize(lines[i].c_str()).x, width - 16) << lines[i];
            }
            const std::string next = lines[i + 1].substr(0, lines[i + 1].find(" | "));
            if (i + 2 < lines.size()) {  // the notice's line starts a line of its own
                EXPECT_GT(ImGui::CalcTextSize((lines[i] + " | " + next).c_str()).x, width - 16)
                    << lines[i] << " | " << next;
            }
        }
        EXPECT_EQ(joined, whole) << width;
        EXPECT_EQ(lines.back(), "paused") << width;
        if (width == exact) {
            EXPECT_EQ(lines.front(), first_two);
        } else if (width > 1000) {
            EXPECT_EQ(lines.size(), 2u) << width;
        }
        ImGui::EndFrame();
    }
    ImGui::DestroyContext(context);
}

// A controller's reports a second: in one pump of SDL's, an axis that comes
// again starts the next report; a second later a report no longer counts.
TEST(LiveStats, TheReportRateCountsDistinctReportsOfTheLastSecond) {
    using namespace std::chrono_literals;
    padtrail_live::ReportRate rate;
    const auto t = padtrail_live::ReportRate::Clock::time_point{} + 10s;
    EXPECT_EQ(rate.per_second(t), 0);
    rate.begin_batch();
    for (int axis : {0, 1, 0, 1, 1, 1, 0})  // x y | x y | y | y x
        rate.axis_moved(axis, t);
    EXPECT_EQ(rate.per_second(t), 4);
    rate.begin_batch();
    rate.axis_moved(1, t + 500ms);  // a new pump: a new report, whatever came before
    EXPECT_EQ(rate.per_second(t + 500ms), 5);
    EXPECT_EQ(rate.per_second(t + 1400ms), 1);
    EXPECT_EQ(rate.per_second(t + 1600ms), 0);  // at rest
    for (int i = 0; i < 9000; ++i) {            // more than it holds: the newest
        rate.begin_batch();
        rate.axis_moved(0, t + 2s + i * 100us);
    }
    EXPECT_EQ(rate.per_second(t + 2s + 9000 * 100us), 8192);
    rate.clear();
    EXPECT_EQ(rate.per_second(t + 2s + 9000 * 100us), 0);
}

// --stats' figures: a drawn frame's costs, the wall time and the share of one
// core since the window opened.
TEST(LiveStats, CostsADrawnFrameAndTheShareOfACoreSinceTheWindowOpened) {
    using namespace std::chrono_literals;
    padtrail_live::FrameStats stats;
    stats.wall_start = padtrail_live::FrameStats::Clock::time_point{} + 10s;
    stats.cpu_start = 2.0;
    stats.frames = 10;
    stats.drawn = 4;
    stats.skipped = 6;
    stats.plugin_cpu_seconds = 0.002;
    stats.render_cpu_seconds = 0.010;
    const std::string costs = "padtrail-live: 10 frames in {} s, 4 drawn (6 the same as the one "
                              "before, not drawn again); CPU a drawn frame: the plugin's drawing "
                              "0.500 ms, Dear ImGui's windows and rendering 2.500 ms; the program "
                              "used {}% of one core\n";
    const struct {
        std::chrono::milliseconds after;
        double cpu;
        const char *seconds, *share;
    } rows[] = {
        {500ms, 2.2, "0.5", "40.0"},
        {2500ms, 5.0, "2.5", "120.0"},  // Mesa's threads count too
        {0ms, 2.0, "0.0", "0.0"},       // no time at all: no share
    };
    for (const auto& row : rows)
        EXPECT_EQ(padtrail_live::stats_line(stats, stats.wall_start + row.after, row.cpu),
                  fmt::format(fmt::runtime(costs), row.seconds, row.share));
    stats.drawn = 0;
    EXPECT_EQ(padtrail_live::stats_line(stats, stats.wall_start + 1s, 3.0), "");
    // Counted from nothing.
    padtrail_live::FrameStats fresh;
    fresh.drawn = 1;
    EXPECT_EQ(padtrail_live::stats_line(fresh, fresh.wall_start + 1s, 0.5),
              "padtrail-live: 0 frames in 1.0 s, 1 drawn (0 the same as the one before, not drawn "
              "again); CPU a drawn frame: the plugin's drawing 0.000 ms, Dear ImGui's windows and "
              "rendering 0.000 ms; the program used 50.0% of one core\n");
    // A controller's report rate, or its stick at rest.
    fresh.most_reports = 250;
    EXPECT_TRUE(padtrail_live::stats_line(fresh, fresh.wall_start + 1s, 0.5)
                    .ends_with("of one core; the controller reported up to 250 times a second\n"));
    fresh.most_reports = 0;
    EXPECT_TRUE(padtrail_live::stats_line(fresh, fresh.wall_start + 1s, 0.5)
                    .ends_with("of one core; the controller's stick stayed at rest\n"));
}

// The CPU clocks count work, the thread's its own and the process's every
// thread's: over work on this thread alone, the two agree; over a wait,
// neither moves.
TEST(LiveStats, TheThreadsCpuClockAgreesWithTheProcesss) {
    const double thread_from = padtrail_live::thread_cpu_seconds();
    const double process_from = padtrail_live::process_cpu_seconds();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    volatile std::uint64_t work = 0;
    while (padtrail_live::process_cpu_seconds() - process_from < 0.2 &&
           std::chrono::steady_clock::now() < give_up)
        for (int i = 0; i < 100000; ++i)
            work = work + i;
    const double thread = padtrail_live::thread_cpu_seconds() - thread_from;
    const double process = padtrail_live::process_cpu_seconds() - process_from;
    ASSERT_GE(process, 0.2);
    EXPECT_GE(thread, 0.5 * process);
    EXPECT_LE(thread, process + 0.02);  // a scheduler tick's grain
    // Neither counts the time the program waits.
    const double thread_asleep = padtrail_live::thread_cpu_seconds();
    const double process_asleep = padtrail_live::process_cpu_seconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(padtrail_live::thread_cpu_seconds() - thread_asleep, 0.1);
    EXPECT_LT(padtrail_live::process_cpu_seconds() - process_asleep, 0.1);
}

// The view is lost when no column or row of its square is in the window
// above the status bar; a single one in is enough to find it.
// Why the module did not load, as the status bar says it: what the loader
// said after the module's path, cut short at a character's boundary.
TEST(LiveStatusBar, SaysWhyTheModuleDidNotLoadInShort) {
    const struct {
        std::string failure, reason;
    } rows[] = {
        {"cannot load the plugin: /a/b/Padtrail.so: the module is cut short",
         "the module is cut short"},
        {"cannot load the plugin: /a/Padtrail.so: " + std::string(40, 'x') + "\xC3\xA9" +
             std::string(40, 'y'),
         std::string(40, 'x') + "\xC3\xA9" + std::string(15, 'y') + "..."},
        {"no module", "no module"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(padtrail_live::load_reason(row.failure), row.reason) << row.failure;
}

// The overlay's notice, too long for its window, shows its end: a
// screenshot's file name, then as much of its folder as fits.
TEST(LiveNotice, ALongNoticeShowsTheEndThatNamesTheFile) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int atlas_width = 0, atlas_height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &atlas_width, &atlas_height);
    io.DisplaySize = ImVec2(224, 224);
    io.DeltaTime = 1.0f / 60;
    ImGui::NewFrame();  // the font text is measured with
    const std::string text =
        "screenshot /home/player/a/long/folder/\xC3\xA9t\xC3\xA9/padtrail-live-screenshot-12.png";
    EXPECT_EQ(padtrail_live::line_end_that_fits(text, 2000), text);  // it fits: whole
    const std::string shown = padtrail_live::line_end_that_fits(text, 280);
    EXPECT_TRUE(shown.starts_with("...")) << shown;
    EXPECT_TRUE(text.ends_with(shown.substr(3))) << shown;
    EXPECT_NE(shown.find("padtrail-live-screenshot-12.png"), std::string::npos) << shown;
    EXPECT_LE(ImGui::CalcTextSize(shown.c_str()).x, 280);
    EXPECT_GT(ImGui::CalcTextSize(("x" + shown).c_str()).x, 280 - 7);  // as much as fits
    for (const char c : shown.substr(3, 1))
        EXPECT_NE(static_cast<unsigned char>(c) & 0xC0, 0x80);  // no half character
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
}

TEST(ViewLost, OnlyWhenNoPixelOfTheSquareIsInTheWindow) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::GetIO().DisplaySize = ImVec2(400, 300);
    const int bar = static_cast<int>(ImGui::GetFrameHeight());
    const struct {
        padtrail_live::ViewSquare view;
        bool lost;
    } kCases[] = {
        {{200, 150, 50, 100}, false},
        {{-20, 150, 50, 100}, false},  // partly out on the left
        {{200, -20, 50, 100}, false},  // and at the top
        {{-49, 150, 50, 100}, false},  // its last column at 0
        {{-50, 150, 50, 100}, true},
        {{-50, 150, 50, 101}, false},  // an odd size: one column more
        {{-51, 150, 50, 101}, true},
        {{200, -49, 50, 100}, false},
        {{200, -50, 50, 100}, true},
        {{449, 150, 50, 100}, false},  // its first column at 399
        {{450, 150, 50, 100}, true},
        {{200, 300 - bar + 49, 50, 100}, false},  // its first row just above the status bar
        {{200, 300 - bar + 50, 50, 100}, true},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(padtrail_live::HostWindows::view_lost(c.view), c.lost)
            << c.view.centre_x << "," << c.view.centre_y << " size " << c.view.size;
    ImGui::DestroyContext(context);
}

#ifdef _WIN32
// padtrail-live.exe is a window program (Windows opens no console beside its
// window), padtrail-host.exe a console program: the subsystem its header names.
TEST(LiveProgram, IsAWindowProgramAndPadtrailHostAConsoleOne) {
    const auto subsystem = [](const std::filesystem::path& program) {
        std::ifstream file(program, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), {}};
        std::uint32_t header = 0;
        std::uint16_t value = 0;
        std::memcpy(&header, bytes.data() + 0x3C, 4);
        // The signature, the file header (20 bytes), then the optional
        // header's Subsystem field at 68.
        std::memcpy(&value, bytes.data() + header + 4 + 20 + 68, 2);
        return value;
    };
    const std::filesystem::path live = PADTRAIL_LIVE;
    EXPECT_EQ(subsystem(live), 2) << "IMAGE_SUBSYSTEM_WINDOWS_GUI";
    EXPECT_EQ(subsystem(live.parent_path() / "padtrail-host.exe"), 3)
        << "IMAGE_SUBSYSTEM_WINDOWS_CUI";
}
#endif

// What SDL sees, both kinds: a device it maps as a game controller and a
// plain joystick it does not (an arcade stick, a wheel), with their GUIDs.
TEST(LiveCommandLine, ListControllersPrintsWhatSdlSees) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    std::ostringstream none, err;
    EXPECT_EQ(padtrail_live::run({"--list-controllers"}, ".", none, err), 0);
    EXPECT_EQ(none.str(), "no controller is connected\n");
    const int pad = AttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    const int arcade = AttachVirtual(SDL_JOYSTICK_TYPE_ARCADE_STICK, "Arcade\x1b[31m stick", 2, 8);
    ASSERT_GE(pad, 0) << SDL_GetError();
    ASSERT_GE(arcade, 0) << SDL_GetError();
    char pad_guid[33] = {}, arcade_guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(pad), pad_guid, sizeof pad_guid);
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(arcade), arcade_guid, sizeof arcade_guid);
    std::ostringstream out;
    EXPECT_EQ(padtrail_live::run({"--list-controllers"}, ".", out, err), 0);
    EXPECT_EQ(out.str(),
              fmt::format("{}: {} ({}, game controller)\n"
                          "{}: Arcade\\x1B[31m stick ({}, joystick)\n",
                          pad, SDL_GameControllerNameForIndex(pad), pad_guid, arcade, arcade_guid));
    EXPECT_EQ(err.str(), "");
    SDL_JoystickDetachVirtual(arcade);
    SDL_JoystickDetachVirtual(pad);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

// The README's table of keys is the program's: the same keys in the same order.
TEST(LiveKeys, TheReadmesTableIsTheProgramsOwn) {
    std::istringstream readme(ReadFile(PADTRAIL_SOURCE_DIR "/README.md"));
    std::vector<std::string> listed;
    bool in_table = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("| key |"))
            in_table = true;
        else if (in_table && !line.starts_with("|"))
            break;
        else if (in_table && !line.starts_with("|--"))
            listed.push_back(line.substr(2, line.find(" |", 2) - 2));
    }
    std::vector<std::string> keys;
    for (const padtrail_live::KeyBinding& key : padtrail_live::key_table())
        keys.push_back(key.name);
    EXPECT_EQ(listed, keys);
}

TEST(LiveCommandLine, ValuesAtTheirEdgesAreTaken) {
    const struct {
        std::vector<std::string> args;
        Vector2 size;
        int fps, frames;
        std::uint32_t background;
    } rows[] = {
        {{}, {1280, 720}, 0, 0, 0xFF202428},
        {{"--size", "320x240", "--fps", "1", "--background", "#00ff00"},
         {320, 240},
         1,
         0,
         0xFF00FF00},
        {{"--size", "7680x4320", "--fps", "1000", "--frames", "1000000", "--screenshot", "a.png"},
         {7680, 4320},
         1000,
         1000000,
         0xFF202428},
        {{"--size", "4320x7680", "--background", "#FFFFFF"}, {4320, 7680}, 0, 0, 0xFFFFFFFF},
        {{"--background", "transparent"}, {1280, 720}, 0, 0, 0x00000000},
        {{"--background", "#00FF0080"}, {1280, 720}, 0, 0, 0x8000FF00},
    };
    for (const auto& row : rows) {
        padtrail_live::Options options;
        std::ostringstream out, err;
        ASSERT_EQ(padtrail_live::parse_options(row.args, "Padtrail.so", options, out, err), 0)
            << err.str();
        EXPECT_EQ(options.size.X, row.size.X);
        EXPECT_EQ(options.size.Y, row.size.Y);
        EXPECT_EQ(options.fps.value_or(0), row.fps);
        EXPECT_EQ(options.frames, row.frames);
        EXPECT_EQ(options.background.value_or(0xFF202428), row.background);
        EXPECT_FALSE(options.stats || options.legend || options.overlay || options.settings_window);
        EXPECT_EQ(err.str(), "");
    }
}

#ifndef _WIN32
TEST(LiveCommandLine, TheDefaultDataFolderFollowsTheXdgRules) {
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto xdg = keep("XDG_DATA_HOME"), home = keep("HOME");
    const struct {
        const char* xdg;
        const char* home;
        const char* local;  // LOCALAPPDATA, Windows' own
        std::string shown;
    } rows[] = {
        {"/x/data", "/h", "/l", "(default: /x/data/padtrail,"},
        {"", "/h", "/l", "(default: /h/.local/share/padtrail,"},
        {"", "", "/l", "(default: /l/padtrail,"},
        // Relative values are ignored.
        {"rel/data", "/h", "", "(default: /h/.local/share/padtrail,"},
        // None usable: the home the user database names, never the current folder.
        {"rel/data", "relhome", "rel",
         "(default: " + std::string(getpwuid(getuid())->pw_dir) + "/.local/share/padtrail,"},
    };
    for (const auto& row : rows) {
        setenv("XDG_DATA_HOME", row.xdg, 1);
        setenv("HOME", row.home, 1);
        setenv("LOCALAPPDATA", row.local, 1);
        std::ostringstream out, err;
        EXPECT_EQ(padtrail_live::run({"--help"}, ".", out, err), 0);
        EXPECT_NE(out.str().find(row.shown), std::string::npos) << row.xdg << " " << row.home;
    }
    // A user the database does not know, with no HOME: said, exit 2.
    if (geteuid() == 0) {
        const pid_t child = fork();
        if (child == 0) {
            unsetenv("HOME");
            unsetenv("XDG_DATA_HOME");
            unsetenv("LOCALAPPDATA");
            if (setuid(54321) != 0)
                _exit(3);
            std::ostringstream out, err;
            const int status = padtrail_live::run({"--size", "640x480"}, ".", out, err);
            _exit(status == 2 && err.str() == "padtrail-live: no folder to keep the settings in: "
                                              "HOME is not set (or not absolute) and the user "
                                              "database names no home folder; name one with "
                                              "--data DIR\n"
                      ? 0
                      : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (const auto& [name, value] : {std::pair{"XDG_DATA_HOME", xdg}, {"HOME", home}})
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    unsetenv("LOCALAPPDATA");
}
#endif

TEST(OverlayGeometry, TheWindowHoldsTheViewAndItsMarginBothWays) {
    const struct {
        int view, edge;
    } rows[] = {{1, 17}, {10, 26}, {180, 224}, {244, 304}, {800, 1000}};
    for (const auto& row : rows) {
        EXPECT_EQ(padtrail_live::overlay_window_edge(row.view), row.edge) << row.view;
        EXPECT_EQ(padtrail_live::overlay_view_size(row.edge), row.view) << row.edge;
    }
    // Every size comes back as itself: a window the overlay sized never
    // changes the player's setting.
    for (int size = 1; size <= 800; ++size)
        ASSERT_EQ(padtrail_live::overlay_view_size(padtrail_live::overlay_window_edge(size)), size);
    EXPECT_EQ(padtrail_live::overlay_view_size(307), 247);  // the largest that fits
    EXPECT_EQ(padtrail_live::overlay_view_size(0), 1);
    EXPECT_EQ(padtrail_live::overlay_view_size(100000), 800);
    const auto shift = padtrail_live::overlay_shift({900, 600, 90, 180});
    EXPECT_EQ(shift.x, 22 - 810);
    EXPECT_EQ(shift.y, 22 - 510);
}

// The browser source's page and padtrail-host's pictures cropped to the view
// show one region of a frame, at any size of the view: an eighth of it round
// it, at least 8 pixels.
class ViewMargin : public PluginTest {};

TEST_F(ViewMargin, ThePageAndPadtrailHostCropOneRegionAtEverySize) {
    const struct { int size, margin; } rows[] = {{60, 8}, {180, 22}, {800, 100}};
    LoadAndSettle();
    EnterTraining();
    for (const auto& row : rows) {
        Console(fmt::format("pdt_size {}", row.size));
        Console("pdt_posx 900");
        Console("pdt_posy 500");
        Tick(0, 0, false);
        const host::Frame frame = host->game.frame();
        const std::optional<pictures::Crop> host_crop = padtrail_host::view_region(frame);
        ASSERT_TRUE(host_crop) << row.size;
        const pictures::Crop page =
            padtrail_live::LiveApp::page_region({900, 500, row.size / 2, row.size});
        const int left = 900 - row.size / 2 - row.margin, top = 500 - row.size / 2 - row.margin;
        const int edge = row.size + 2 * row.margin;
        for (const pictures::Crop& crop : {*host_crop, page}) {
            EXPECT_EQ(crop.x, left) << row.size;
            EXPECT_EQ(crop.y, top) << row.size;
            EXPECT_EQ(crop.width, edge) << row.size;
            EXPECT_EQ(crop.height, edge) << row.size;
        }
    }
}

// Nearest display first, then the least move that shows it whole.
TEST(OverlayGeometry, AKeptPlaceLandsWholeOnTheNearestDisplay) {
    using padtrail_live::DisplayArea;
    using padtrail_live::WindowPosition;
    const DisplayArea two[] = {{0, 0, 1920, 1080}, {1920, 200, 1280, 720}};
    const struct {
        WindowPosition at;
        Vector2 size;
        WindowPosition landed;
    } rows[] = {
        {{100, 100}, {224, 224}, {100, 100}},     // whole on the first: stays
        {{1850, 300}, {224, 224}, {1920, 300}},   // its centre on the second: onto it
        {{1800, 300}, {224, 224}, {1696, 300}},   // its centre on the first
        {{5000, 3000}, {224, 224}, {2976, 696}},  // beyond the second's corner
        {{1950, 50}, {224, 224}, {1950, 200}},    // above the second
        {{-300, 900}, {224, 224}, {0, 856}},      // left of the first
        {{3000, 250}, {2000, 300}, {1920, 250}},  // wider than the display: its left edge
        {{-2147483647, 2147483647}, {224, 224}, {0, 856}},
    };
    for (const auto& row : rows) {
        const WindowPosition landed = padtrail_live::onto_display(row.at, row.size, two);
        EXPECT_EQ(landed, row.landed) << row.at.x << "," << row.at.y;
    }
    // No display known: as it was.
    EXPECT_EQ(padtrail_live::onto_display({5000, 3000}, {224, 224}, {}),
              (WindowPosition{5000, 3000}));
}

// A kept size larger than the display it would open on is fitted to it, as
// a kept place is; never below the smallest window.
TEST(OverlayGeometry, AKeptSizeIsFittedToItsDisplay) {
    const padtrail_live::DisplayArea displays[] = {{0, 0, 1280, 720}, {1280, 0, 1920, 1080}};
    const struct {
        padtrail_live::WindowPosition at;
        Vector2 size, fitted;
    } rows[] = {
        {{-3200, -1800}, {7680, 4320}, {1280, 720}},  // nearest the first display
        {{1500, 100}, {7680, 4320}, {1920, 1080}},    // on the second
        {{100, 100}, {800, 600}, {800, 600}},         // it fits: as it was
        {{100, 100}, {100, 50}, {320, 240}},          // never below the smallest
    };
    for (const auto& row : rows) {
        const Vector2 fitted =
            padtrail_live::fit_to_display(row.at, row.size, {320, 240}, displays);
        EXPECT_EQ(fitted.X, row.fitted.X) << row.at.x;
        EXPECT_EQ(fitted.Y, row.fitted.Y) << row.at.x;
    }
    EXPECT_EQ(padtrail_live::fit_to_display({0, 0}, {7680, 4320}, {320, 240}, {}).X, 7680);
}

TEST(LiveState, ReadsBackWhatItWroteAndKeepsWhatItDoesNotKnow) {
    padtrail_live::LiveState state;
    state.overlay = true;
    state.overlay_position = padtrail_live::WindowPosition{-40, 1200};
    state.keys_seen = true;
    EXPECT_EQ(padtrail_live::format_state(state),
              "# padtrail-live's window, kept between sessions\noverlay 1\n"
              "overlay_position -40 1200\nkeys_seen 1\n");
    EXPECT_EQ(padtrail_live::parse_state(padtrail_live::format_state(state)), state);
    EXPECT_EQ(padtrail_live::parse_state(padtrail_live::format_state({})),
              padtrail_live::LiveState{});
    const padtrail_live::LiveState read = padtrail_live::parse_state(
        "size 3 4\noverlay 1\r\noverlay_position 12\n# mine\nkeys_seen yes\n\nfuture_setting 7\n");
    EXPECT_TRUE(read.overlay);
    EXPECT_FALSE(read.overlay_position);
    EXPECT_FALSE(read.keys_seen);
    // A newer program's lines and the player's comments are written back as
    // they were, after this program's own.
    EXPECT_EQ(padtrail_live::format_state(read),
              "# padtrail-live's window, kept between sessions\noverlay 1\nkeys_seen 0\n"
              "size 3 4\n# mine\nfuture_setting 7\n");
    // A place no screen has is not kept (it would wrap round on X11).
    for (const char* far : {"overlay_position 100000 0\n", "overlay_position 0 -32768\n",
                            "overlay_position 99999999999 0\n"})
        EXPECT_FALSE(padtrail_live::parse_state(far).overlay_position) << far;
    EXPECT_EQ(padtrail_live::parse_state("overlay_position -32767 32767\n").overlay_position,
              (padtrail_live::WindowPosition{-32767, 32767}));
    // The background as --background takes it, its alpha too.
    for (const auto& [text, colour] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"#C8FFA0", 0xFFC8FFA0}, {"transparent", 0}, {"#00FF0080", 0x8000FF00}}) {
        padtrail_live::LiveState with;
        with.background = colour;
        EXPECT_NE(padtrail_live::format_state(with).find("background " + text + "\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(padtrail_live::parse_state(padtrail_live::format_state(with)), with) << text;
    }

    // Read no further than such a file can be: a huge one cannot be read.
    TempFolder folder;
    const std::filesystem::path huge = folder.path() / "state.txt";
    std::ofstream(huge) << "overlay 1\n";
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);  // sparse
    padtrail_live::LiveState loaded;
    std::string error;
    EXPECT_FALSE(padtrail_live::load_state(huge, loaded, error));
    EXPECT_EQ(error, "cannot read " + huge.string() + ": it is larger than 64 KiB");
    EXPECT_FALSE(loaded.overlay);
}

// The controller chosen and each one's jump button, by GUID and place; a line
// naming no device SDL could have is passed over.
TEST(LiveState, KeepsTheControllerAndEachOnesJumpButton) {
    const std::string guid = "03000000de2800000112000001000000";
    padtrail_live::LiveState state;
    state.controller = padtrail_live::DeviceId{guid, 1};
    state.controller_name = "Steam Deck Controller";
    state.jump_buttons[{guid, 1}] = 3;
    state.jump_buttons[{guid, 0}] = 0;
    const std::string text = padtrail_live::format_state(state);
    EXPECT_NE(text.find("controller " + guid + " 1 Steam Deck Controller\n"), std::string::npos);
    EXPECT_NE(text.find("jump_button " + guid + " 0 0\njump_button " + guid + " 1 3\n"),
              std::string::npos);
    EXPECT_EQ(padtrail_live::parse_state(text), state);
    for (const std::string& bad : std::vector<std::string>{
             "controller " + guid.substr(1) + " 0 Pad", "controller " + guid + "0 0 Pad",
             "controller 03000000DE2800000112000001000000 0 Pad", "controller " + guid + " -1 Pad",
             "controller " + guid + " 256 Pad", "controller " + guid + " one Pad",
             "jump_button " + guid + " 0 256", "jump_button " + guid + " 0 -1",
             "jump_button " + guid + " 0", "jump_button zz 0 1"}) {
        const padtrail_live::LiveState read = padtrail_live::parse_state(bad + "\n");
        EXPECT_FALSE(read.controller) << bad;
        EXPECT_TRUE(read.jump_buttons.empty()) << bad;
        EXPECT_TRUE(read.other_lines.empty()) << bad;
    }
    // A name read back is shown safely, as the status bar shows any.
    EXPECT_EQ(
        padtrail_live::parse_state("controller " + guid + " 255 Pad\x1B[2J\n").controller_name,
        "Pad\\x1B[2J");
    // A name kept as it was shown reads back as it was written, save after
    // save: its escapes are not escaped again.
    padtrail_live::LiveState shown;
    shown.controller = padtrail_live::DeviceId{guid, 0};
    shown.controller_name = "Pad\\x0AEvil";  // a device named "Pad", a line feed, "Evil"
    for (int save = 0; save < 3; ++save) {
        shown = padtrail_live::parse_state(padtrail_live::format_state(shown));
        EXPECT_EQ(shown.controller_name, "Pad\\x0AEvil") << save;
    }
}

// Two windows on one data folder: what one changed goes over what the other
// kept since, field by field and controller by controller; what neither
// changed stays as the file has it.
TEST(LiveState, AMergeKeepsWhatEachWindowChanged) {
    using padtrail_live::DeviceId;
    using padtrail_live::LiveState;
    using padtrail_live::WindowPosition;
    const DeviceId one{"03000000de2800000112000001000000", 0}, two{one.guid, 1};
    LiveState loaded;  // as both windows read it at their start
    loaded.overlay_position = WindowPosition{10, 10};
    loaded.jump_buttons[one] = 1;
    LiveState other = loaded;  // what the other window wrote since
    other.overlay_position = WindowPosition{500, 20};
    other.background = 0xFF00FF00u;
    other.jump_buttons[two] = 2;
    other.other_lines = {"# a note"};
    LiveState now = loaded;  // this window's own changes
    now.overlay = true;
    now.window_position = WindowPosition{40, 50};
    now.controller = one;
    now.controller_name = "Pad";
    now.jump_buttons[one] = 3;
    const LiveState merged = padtrail_live::merge_state(other, loaded, now);
    EXPECT_TRUE(merged.overlay);
    EXPECT_EQ(merged.overlay_position, (WindowPosition{500, 20}));  // this one never moved it
    EXPECT_EQ(merged.window_position, (WindowPosition{40, 50}));
    EXPECT_EQ(merged.background, 0xFF00FF00u);
    EXPECT_EQ(merged.controller, one);
    EXPECT_EQ(merged.controller_name, "Pad");
    EXPECT_EQ(merged.jump_buttons, (std::map<DeviceId, int>{{one, 3}, {two, 2}}));
    EXPECT_EQ(merged.other_lines, other.other_lines);
    // Both changed the same thing: the later write holds.
    now.overlay_position = WindowPosition{0, 0};
    EXPECT_EQ(padtrail_live::merge_state(other, loaded, now).overlay_position,
              (WindowPosition{0, 0}));
    // Nothing changed here: the file is left as the other wrote it.
    EXPECT_EQ(padtrail_live::merge_state(other, loaded, loaded), other);
}

}  // namespace

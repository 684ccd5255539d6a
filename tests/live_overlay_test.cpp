// padtrail-live beside the game: the controller read while another window has
// the focus, the overlay, the host's windows following the view, F12, and
// what is kept of the window between sessions. In a real window under Xvfb
// (or Wine).
//
// Index, in the file's order: Live (the controller behind another window),
// Overlay (the view alone on its background; the host's windows in it, the
// window growing; what it says and Esc twice; O and the keys; dragged,
// resized and kept; the host's windows following the view; the console's
// line; F12 and the keys seen; a kept place off the screen; the ordinary
// window and its colour kept; a background with alpha; a state file that
// cannot be read or written), LiveCommandLine (the background's forms).
#include <SDL.h>
#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>  // FindWindowByName: where the host's windows stand

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "live_fixture.h"
#include "window_place.h"
#include "live_state.h"
#include "other_window.h"
#include "window_on_screen.h"
#include "virtual_devices.h"
#include "background_colour.h"
#include "overlay.h"
#include "view_margin.h"
#include "raster.h"

namespace {

// Each channel past 128, where a colour scaled by 256 instead of 255 shows.
constexpr std::uint32_t kGreen = 0xFFC8FFA0;

class Overlay : public Live {
  protected:
    // The window as F12 writes it, from the current folder.
    pictures::Image Screenshot(const std::string& name) {
        Key(SDLK_F12);
        EXPECT_TRUE(app->frame(0));
        pictures::Image shot;
        std::string error;
        EXPECT_TRUE(pictures::read_png(folder.path() / name, shot, error)) << error;
        return shot;
    }
    Vector2 WindowSize() {
        Vector2 size;
        SDL_GetWindowSize(app->window(), &size.X, &size.Y);
        return size;
    }
    Vector2 WindowPosition() {
        Vector2 at;
        SDL_GetWindowPosition(app->window(), &at.X, &at.Y);
        return at;
    }
    void Wheel(int notches) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.windowID = SDL_GetWindowID(app->window());
        SDL_PushEvent(&event);
    }
    void SetUp() override {
        before = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    void TearDown() override {
        app.reset();
        std::filesystem::current_path(before);
    }
    std::filesystem::path before;
};

// Both kinds of device: a game controller SDL maps, and a plain joystick
// read through SDL's joystick interface.
TEST_F(Live, TheControllerDrivesTheTrailWhileAnotherWindowHasTheFocus) {
    for (const SDL_JoystickType type :
         {SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_JOYSTICK_TYPE_ARCADE_STICK}) {
        SCOPED_TRACE(type == SDL_JOYSTICK_TYPE_GAMECONTROLLER ? "game controller" : "joystick");
        padtrail_live::Options options;
        options.trace = Path(fmt::format("live-{}.jsonl", static_cast<int>(type)));
        Start(options);
        const int device = AttachVirtual(type, "Pad", 6, 15);
        ASSERT_GE(device, 0) << SDL_GetError();
        ASSERT_EQ(SDL_IsGameController(device), type == SDL_JOYSTICK_TYPE_GAMECONTROLLER);
        SDL_Joystick* pad = SDL_JoystickOpen(device);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        ASSERT_TRUE(app->frame(12));

        {
            OtherWindow game;
            for (int i = 0; i < 250 && SDL_GetKeyboardFocus() != nullptr; ++i) {
                SDL_Delay(20);
                ASSERT_TRUE(app->frame(0));
            }
            ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr)
                << "the other window never took the keyboard";
            // A plain joystick's axes 0 and 1 are a mapped one's left stick.
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
            ASSERT_TRUE(app->frame(1));
            EXPECT_EQ(Newest(), "105,105");
            // The south button, or the joystick's first: frozen, the jump
            // icon drawn.
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
            ASSERT_TRUE(app->frame(1));
            EXPECT_TRUE(Drew(R"("op":"FillBox","size":[16,16]})"));
        }
        SDL_JoystickClose(pad);
        SDL_JoystickDetachVirtual(device);
        ASSERT_EQ(app->close(), 0) << err.str();
    }
}

TEST_F(Overlay, IsTheViewAloneAtItsMarginOnTheChosenBackground) {
    padtrail_live::Options options;
    options.overlay = true;
    options.background = kGreen;
    Start(options);
    ASSERT_TRUE(app->frame(12));
    // The default view, 180 pixels, and a margin of 22 round it.
    EXPECT_EQ(WindowSize().X, 224);
    EXPECT_EQ(WindowSize().Y, 224);
    const Uint32 flags = SDL_GetWindowFlags(app->window());
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(flags & SDL_WINDOW_ALWAYS_ON_TOP);
    // Wherever the settings place the view, the plugin still draws it there
    // and the window shows it at the margin.
    app->host().console.execute("pdt_posx 900");
    app->host().console.execute("pdt_posy 600");
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"SetPosition","pos":[810,510]})"));
    // A trail: the stick half way to the right, with icons small enough
    // that the lines between them show.
    app->host().console.execute("pdt_size_icon 0.01");
    Key(SDLK_d);
    ASSERT_TRUE(app->frame(10));
    Key(SDLK_d, SDL_KEYUP);
    const pictures::Image shot = Screenshot("padtrail-live-screenshot-1.png");
    ASSERT_EQ(shot.width, 224);
    ASSERT_EQ(shot.height, 224);
    // The screen shows what the screenshot holds: the frame was put on it
    // (once the window system has put it there).
    pictures::Image seen;
    ASSERT_TRUE(WaitForWindowOnScreen(app->window(), shot, seen));
    EXPECT_EQ(seen.width, shot.width);
    EXPECT_EQ(seen.height, shot.height);
    EXPECT_TRUE(seen.pixels == shot.pixels);
    // Nothing is drawn in the margin: every part of the view, each end of
    // each line, is moved. (The grid's lines, both ends included, reach a
    // pixel past the outline's far sides.)
    int drawn_in_margin = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            drawn_in_margin += (x < 22 || x > 202 || y < 22 || y > 202) && shot.at(x, y) != kGreen;
    EXPECT_EQ(drawn_in_margin, 0);
    EXPECT_EQ(shot.at(21, 100), kGreen);   // the margin
    EXPECT_NE(shot.at(22, 100), kGreen);   // the outline
    EXPECT_NE(shot.at(201, 100), kGreen);  // its far side
    EXPECT_EQ(shot.at(202, 100), kGreen);
    EXPECT_EQ(shot.at(157, 112), 0xFFFFFFFFu);  // the newest icon, half way right
    EXPECT_NE(shot.at(130, 112), kGreen);       // the trail
    EXPECT_NE(shot.at(112, 40), kGreen);        // the grid's lines, both ends moved
    EXPECT_NE(shot.at(40, 112), kGreen);
    EXPECT_EQ(shot.at(40, 40), kGreen);
    EXPECT_EQ(shot.at(112, 223), kGreen);  // no status bar
    EXPECT_EQ(Value("pdt_posx"), "900");
    // Esc closes what is open first; then it says how to quit, and a second
    // one quits.
    app->show_settings(true);
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(app->frame(0));
    EXPECT_NE(app->overlay_notice(), "Esc again to quit");
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(app->frame(0));
    EXPECT_EQ(app->overlay_notice(), "Esc again to quit");
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(app->frame(0));
}

// F1, F2, F6 and F11 open their windows in the overlay too, beside the view:
// the window grows right and down from where it stands, so the view stays
// where it is on screen, and goes back to the view alone when they close.
// What was open in the ordinary window waits for it.
TEST_F(Overlay, ItsWindowsOpenBesideTheViewTheWindowGrowing) {
    padtrail_live::Options options;
    options.size = {1000, 600};
    Start(options);
    ASSERT_TRUE(app->frame(12));
    Tap(SDLK_F11);  // the legend, open in the ordinary window
    Tap(SDLK_o);
    ASSERT_TRUE(app->overlay());
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(WindowSize().X, 224);
    const Vector2 at = WindowPosition();
    const int margin = pictures::view_margin(180);
    for (const auto& [key, name] : std::vector<std::pair<SDL_Keycode, std::string>>{
             {SDLK_F2, "Padtrail###PluginSettings"}, {SDLK_F1, "Keys"}, {SDLK_F6, "Console"}}) {
        Tap(key);
        ASSERT_TRUE(app->frame(0));
        ASSERT_TRUE(app->frame(0));
        EXPECT_EQ(WindowSize().X, 224 + 440) << name;
        EXPECT_EQ(WindowSize().Y, 480) << name;
        EXPECT_EQ(WindowPosition().X, at.X) << name;  // the view where it was
        EXPECT_EQ(WindowPosition().Y, at.Y) << name;
        ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
        ASSERT_NE(window, nullptr) << name;
        EXPECT_TRUE(window->Active) << name;
        EXPECT_GE(window->Pos.x, margin + 180) << name << ": beside the view, not over it";
        EXPECT_LE(window->Pos.x + window->Size.x, 224 + 440) << name;
        EXPECT_LE(window->Pos.y + window->Size.y, 480) << name;
        Key(SDLK_ESCAPE);  // closes it
        ASSERT_TRUE(app->frame(0));
        ASSERT_TRUE(app->frame(0));
        EXPECT_EQ(WindowSize().X, 224) << name;
        EXPECT_EQ(app->overlay_notice(), "") << name;
    }
    EXPECT_EQ(Newest(), "195,195");  // the view as it was: no click reached it
    // Back to the ordinary window: the legend it had open.
    Tap(SDLK_o);
    ASSERT_TRUE(app->frame(0));
    ImGuiWindow* legend = ImGui::FindWindowByName("Colours");
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->Active);
}

// In the overlay, what F9, F12 and F5 did shows for two seconds along the
// bottom margin, leaving the view as it is; Esc quits only when pressed twice
// within those two seconds.
TEST_F(Overlay, SaysWhatItDidAndQuitsOnASecondEsc) {
    padtrail_live::Options options;
    options.overlay = true;
    Start(options);
    ASSERT_TRUE(app->frame(30));
    EXPECT_EQ(app->overlay_notice(), "");
    Tap(SDLK_F9);
    EXPECT_EQ(app->overlay_notice(),
              "recording to " + (folder.path() / "padtrail-live-recording-1.txt").string());
    const pictures::Image saying = Screenshot("padtrail-live-screenshot-1.png");
    EXPECT_EQ(app->overlay_notice(),
              "screenshot " + (folder.path() / "padtrail-live-screenshot-1.png").string());
    SDL_Delay(2100);
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(app->overlay_notice(), "");
    const pictures::Image quiet = Screenshot("padtrail-live-screenshot-2.png");
    ASSERT_EQ(saying.width, 224);
    ASSERT_EQ(quiet.height, 224);
    const int margin = pictures::view_margin(180);
    // A dark band with a line of text in the margin, then gone; the view and
    // the rest of the window the same with it or without it.
    EXPECT_EQ(quiet.at(1, 222), quiet.at(1, 1));
    EXPECT_NE(saying.at(1, 222), quiet.at(1, 222));
    int lit = 0;
    for (int x = 0; x < 224; ++x)
        for (int y = 224 - margin; y < 224; ++y)
            lit += (saying.at(x, y) & 0xFF) > 0xC0;
    EXPECT_GT(lit, 20) << "the line's text";
    for (int y = 0; y < 224 - margin; ++y)
        for (int x = 0; x < 224; ++x)
            ASSERT_EQ(saying.at(x, y), quiet.at(x, y)) << x << "," << y;
    Tap(SDLK_F5);
    EXPECT_EQ(app->overlay_notice(), "the module reloaded from disk");

    // One Esc, then another too late, arm it again; the next one quits.
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(app->frame(0));
    EXPECT_EQ(app->overlay_notice(), "Esc again to quit");
    SDL_Delay(2100);
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(app->frame(0));
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(app->frame(0));
}

TEST_F(Overlay, OTogglesItAndTheKeysStillWork) {
    padtrail_live::Options options;
    options.record = Path("recording.txt");
    options.size = {1000, 600};
    Start(options);
    ASSERT_TRUE(app->frame(12));
    app->show_settings(true);
    ASSERT_TRUE(app->frame(0));
    ImGuiWindow* settings = ImGui::FindWindowByName("Padtrail###PluginSettings");
    ASSERT_NE(settings, nullptr);
    // The ordinary window as the player left it.
    SDL_SetWindowSize(app->window(), 900, 500);
    SDL_SetWindowPosition(app->window(), 30, 40);
    ASSERT_TRUE(app->frame(0));
    Tap(SDLK_o);
    EXPECT_TRUE(app->overlay());
    EXPECT_EQ(WindowSize().X, 224);
    EXPECT_TRUE(SDL_GetWindowFlags(app->window()) & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(settings->Active);
    // Kept at once, not only when the window closes.
    EXPECT_NE(ReadFile(Path("data/padtrail-live-window.txt")).find("overlay 1\n"),
              std::string::npos);
    // A view of one pixel gets a window of seventeen, and keeps its size.
    app->host().console.execute("pdt_size 1");
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(WindowSize().X, 17);
    EXPECT_EQ(WindowSize().Y, 17);
    EXPECT_EQ(Value("pdt_size"), "1");
    app->host().console.execute("pdt_size 180");
    // The game keys and the stick work as ever; F10 places the view in the
    // ordinary window it goes back to.
    app->host().console.execute("pdt_posx 5000");
    Tap(SDLK_F10);
    EXPECT_EQ(Value("pdt_posx"), "225");  // a quarter across 900, half down 500
    EXPECT_EQ(Value("pdt_posy"), "250");
    Tap(SDLK_F3);
    EXPECT_EQ(app->host().game.mode, host::GameMode::offline);
    Key(SDLK_d);
    ASSERT_TRUE(app->frame(30));
    Key(SDLK_d, SDL_KEYUP);
    EXPECT_EQ(Newest(), "310,245");
    // Moved; then a drag begun when the overlay was left is over.
    SDL_WarpMouseGlobal(150, 150);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50);
    ASSERT_TRUE(app->frame(0));
    SDL_WarpMouseGlobal(250, 350);
    Motion(150, 250);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 250);
    ASSERT_TRUE(app->frame(0));
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50);
    ASSERT_TRUE(app->frame(0));
    Tap(SDLK_o);
    Tap(SDLK_o);
    EXPECT_EQ(WindowPosition().X, 130);
    EXPECT_EQ(WindowPosition().Y, 240);
    SDL_WarpMouseGlobal(190, 190);
    Motion(90, 90);
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(WindowPosition().X, 130);
    EXPECT_EQ(WindowPosition().Y, 240);
    // Back: the window it was, where it was, with what was open, as small as
    // an ordinary window gets and no smaller.
    Tap(SDLK_o);
    EXPECT_FALSE(app->overlay());
    EXPECT_EQ(WindowSize().X, 900);
    EXPECT_EQ(WindowSize().Y, 500);
    EXPECT_EQ(WindowPosition().X, 30);
    EXPECT_EQ(WindowPosition().Y, 40);
    // An ordinary window of the program's name, which the player may resize.
    EXPECT_FALSE(SDL_GetWindowFlags(app->window()) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(SDL_GetWindowFlags(app->window()) & SDL_WINDOW_RESIZABLE);
    EXPECT_STREQ(SDL_GetWindowTitle(app->window()), "Padtrail live");
    EXPECT_FALSE(SDL_GetWindowFlags(app->window()) & SDL_WINDOW_ALWAYS_ON_TOP);
    EXPECT_TRUE(settings->Active);
    SDL_SetWindowSize(app->window(), 100, 100);
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(WindowSize().X, 320);
    EXPECT_EQ(WindowSize().Y, 240);
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_NE(ReadFile(Path("recording.txt")).find("mode offline"), std::string::npos);
}

TEST_F(Overlay, DraggedResizedAndKeptForTheNextStart) {
    padtrail_live::Options options;
    options.overlay = true;
    options.record = Path("recording.txt");
    Start(options);
    ASSERT_TRUE(app->frame(12));
    SDL_SetWindowPosition(app->window(), 100, 100);
    ASSERT_TRUE(app->frame(0));

    // Dragged by the view: the window moves with the pointer, the stick not.
    SDL_WarpMouseGlobal(150, 160);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 60);
    ASSERT_TRUE(app->frame(1));
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 50, 60);  // a jump on the way
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 50, 60);
    ASSERT_TRUE(app->frame(1));
    SDL_WarpMouseGlobal(180, 180);
    Motion(80, 80);
    ASSERT_TRUE(app->frame(1));
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 50);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(WindowPosition().X, 130);
    EXPECT_EQ(WindowPosition().Y, 120);
    EXPECT_EQ(Newest(), "195,195");
    // Kept at once; and once let go, the pointer moves nothing.
    EXPECT_NE(ReadFile(Path("data/padtrail-live-window.txt")).find("overlay_position 130 120\n"),
              std::string::npos);
    SDL_WarpMouseGlobal(400, 400);
    Motion(200, 200);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(WindowPosition().X, 130);
    // The right button still jumps, and moves nothing.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 50, 50);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 50, 50);
    ASSERT_TRUE(app->frame(1));
    EXPECT_TRUE(Drew(R"("op":"FillBox","size":[16,16]})"));
    EXPECT_EQ(WindowPosition().X, 130);
    // Off: the ordinary window, centred on the 1600x1000 screen as it would
    // have opened; on again: where it was.
    Tap(SDLK_o);
    EXPECT_EQ(WindowSize().X, 1280);
    EXPECT_EQ(WindowPosition().X, 160);
    EXPECT_EQ(WindowPosition().Y, 140);
    Tap(SDLK_o);
    EXPECT_EQ(WindowPosition().X, 130);
    EXPECT_EQ(WindowPosition().Y, 120);

    // The wheel sizes the view, ten pixels a notch, as far as pdt_size goes,
    // and the window follows.
    Wheel(-1000);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Value("pdt_size"), "1");
    Wheel(1000000);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Value("pdt_size"), "800");
    app->host().console.execute("pdt_size 180");
    ASSERT_TRUE(app->frame(1));
    Wheel(2);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Value("pdt_size"), "200");
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(WindowSize().X, 250);
    // Resized by the player: the view takes the room, the window stays square,
    // whichever side is the shorter, and made only wider it is square again.
    for (const auto& [width, height] : {std::pair{340, 320}, std::pair{400, 320}}) {
        SDL_SetWindowSize(app->window(), width, height);
        ASSERT_TRUE(app->frame(1));
        EXPECT_EQ(Value("pdt_size"), "256") << width << "x" << height;
        ASSERT_TRUE(app->frame(0));
        EXPECT_EQ(WindowSize().X, 320);
        EXPECT_EQ(WindowSize().Y, 320);
    }
    SDL_SetWindowSize(app->window(), 300, 340);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(Value("pdt_size"), "240");
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(WindowSize().X, 300);
    EXPECT_EQ(WindowSize().Y, 300);
    // Moved by the window manager (its keys, its edges): kept at close.
    SDL_SetWindowPosition(app->window(), 300, 310);
    ASSERT_TRUE(app->frame(0));
    ASSERT_EQ(app->close(), 0) << err.str();
    // Saved and recorded as any change.
    EXPECT_NE(ReadFile(Path("data/cfg/Padtrail.cfg")).find("pdt_size \"240\""), std::string::npos);
    EXPECT_NE(ReadFile(Path("recording.txt")).find("\"pdt_size\" \"240\""), std::string::npos);

    // The next start, without --overlay: the overlay, where it was left, its size.
    Start();
    EXPECT_TRUE(app->overlay());
    ASSERT_TRUE(app->frame(12));
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(WindowPosition().X, 300);
    EXPECT_EQ(WindowPosition().Y, 310);
    EXPECT_EQ(WindowSize().X, 300);
    // Moved again, then off and on: where it was moved.
    SDL_SetWindowPosition(app->window(), 320, 330);
    ASSERT_TRUE(app->frame(0));
    Tap(SDLK_o);
    Tap(SDLK_o);
    EXPECT_EQ(WindowPosition().X, 320);
    EXPECT_EQ(WindowPosition().Y, 330);
    // Left as the ordinary window, it starts as that.
    Tap(SDLK_o);
    ASSERT_EQ(app->close(), 0) << err.str();
    Start();
    EXPECT_FALSE(app->overlay());
    // Written as it changes; once nothing changed, not written again.
    Tap(SDLK_o);
    SDL_SetWindowPosition(app->window(), 340, 350);
    Tap(SDLK_o);
    const std::string kept = "overlay 0\n# as the player left it\n";
    std::ofstream(Path("data/padtrail-live-window.txt")) << kept;
    ASSERT_TRUE(app->frame(0));
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_EQ(ReadFile(Path("data/padtrail-live-window.txt")), kept);
}

TEST_F(Overlay, TheHostsWindowsFollowTheViewAndFitTheWindow) {
    Start();
    ASSERT_TRUE(app->frame(12));
    app->show_settings(true);
    Tap(SDLK_F1);
    Tap(SDLK_F6);
    Tap(SDLK_F11);
    auto windows = [] {
        return std::vector<ImGuiWindow*>{ImGui::FindWindowByName("Padtrail###PluginSettings"),
                                         ImGui::FindWindowByName("Console"),
                                         ImGui::FindWindowByName("Keys")};
    };
    for (ImGuiWindow* window : windows()) {
        ASSERT_NE(window, nullptr);
        EXPECT_GE(window->Pos.x, 640) << window->Name;  // the view is on the left
    }
    EXPECT_EQ(windows()[0]->Pos.y, 10);  // the settings at the free half's top, 10 in
    // The view goes right: they go left, the keys' window no wider than that half.
    app->host().console.execute("pdt_posx 1000");
    ASSERT_TRUE(app->frame(1));
    for (ImGuiWindow* window : windows()) {
        EXPECT_GE(window->Pos.x, 0) << window->Name;
        EXPECT_LE(window->Pos.x + window->Size.x, 640) << window->Name;
    }
    // The keys at the top of the free half, as wide as it, a margin of 10 in.
    const ImGuiWindow* keys = ImGui::FindWindowByName("Keys");
    EXPECT_EQ(keys->Pos.x, 10);
    EXPECT_EQ(keys->Pos.y, 10);
    EXPECT_EQ(keys->Size.x, 620);
    // A smaller window: each inside it, above the status bar.
    SDL_SetWindowSize(app->window(), 400, 300);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    const ImGuiWindow* status = ImGui::FindWindowByName("##status");
    for (ImGuiWindow* window : windows()) {
        EXPECT_GE(window->Pos.x, 0) << window->Name;
        EXPECT_GE(window->Pos.y, 0) << window->Name;
        EXPECT_LE(window->Pos.x + window->Size.x, 400) << window->Name;
        EXPECT_LE(window->Pos.y + window->Size.y, status->Pos.y) << window->Name;
    }
    // The legend, beside the view wherever it is, too.
    const ImGuiWindow* legend = ImGui::FindWindowByName("Colours");
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->Active);
    EXPECT_GE(legend->Pos.x, 0);
    EXPECT_GE(legend->Pos.y, 0);
    EXPECT_LE(legend->Pos.x + legend->Size.x, 400);
    EXPECT_LE(legend->Pos.y + legend->Size.y, status->Pos.y);
    // Too low for all the keys: they scroll in the free half's height.
    EXPECT_EQ(keys->Pos.y + keys->Size.y, status->Pos.y - 10);
    // Dragged out of it by the player, or grown past it: back inside.
    for (ImGuiWindow* window : windows()) {
        ImGui::SetWindowPos(window, ImVec2(-150, 280));
        ImGui::SetWindowSize(window, ImVec2(500, 400));
    }
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    for (ImGuiWindow* window : windows()) {
        EXPECT_GE(window->Pos.x, 0) << window->Name;
        EXPECT_LE(window->Pos.x + window->Size.x, 400) << window->Name;
        EXPECT_LE(window->Pos.y + window->Size.y, status->Pos.y) << window->Name;
    }
    // Each side on its own, and what already fits left as it is.
    const float bottom = status->Pos.y;
    struct Place {
        ImVec2 pos, size, kept_pos, kept_size;
    };
    const Place places[] = {
        {{0, 0}, {100, 100}, {0, 0}, {100, 100}},
        {{-150, -20}, {100, 100}, {0, 0}, {100, 100}},
        {{350, 50}, {100, 100}, {300, 50}, {100, 100}},
        {{50, bottom - 50}, {100, 100}, {50, bottom - 100}, {100, 100}},
        {{30, 0}, {500, 100}, {0, 0}, {400, 100}},
        {{0, 30}, {100, 400}, {0, 0}, {100, bottom}},
        // One side out where the other is as large, or as far.
        {{200, 200}, {100, 100}, {200, bottom - 100}, {100, 100}},
        {{0, 0}, {300, 300}, {0, 0}, {300, bottom}},
        {{0, 0}, {bottom, 400}, {0, 0}, {bottom, bottom}},
    };
    ImGuiWindow* console = ImGui::FindWindowByName("Console");
    auto kept = [&](const Place& place) {
        ImGui::SetWindowPos(console, place.pos);
        ImGui::SetWindowSize(console, place.size);
        ASSERT_TRUE(app->frame(0));
        ASSERT_TRUE(app->frame(0));
        EXPECT_EQ(console->Pos.x, place.kept_pos.x) << place.pos.x << "," << place.pos.y;
        EXPECT_EQ(console->Pos.y, place.kept_pos.y) << place.pos.x << "," << place.pos.y;
        EXPECT_EQ(console->Size.x, place.kept_size.x) << place.size.x << "x" << place.size.y;
        EXPECT_EQ(console->Size.y, place.kept_size.y) << place.size.x << "x" << place.size.y;
    };
    for (const auto& place : places)
        kept(place);
    // The window made only lower: the console is put back in the free half,
    // its lower 55 %.
    SDL_SetWindowSize(app->window(), 400, 280);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(console->Pos.y, std::floor(10 + 0.45f * (status->Pos.y - 20)));
    // A window higher than wide: the same, the other way round.
    SDL_SetWindowSize(app->window(), 320, 600);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(app->frame(0));
    ASSERT_GT(status->Pos.y, 450);
    const Place tall[] = {
        {{270, 270}, {100, 100}, {220, 270}, {100, 100}},
        {{0, 0}, {400, 400}, {0, 0}, {320, 400}},
        {{0, 0}, {500, 320}, {0, 0}, {320, 320}},
    };
    for (const Place& place : tall)
        kept(place);
}

TEST_F(Overlay, TheConsolesLineIsGoneOnceItCloses) {
    Start();
    ASSERT_TRUE(app->frame(12));
    for (const SDL_Keycode close : {SDLK_F6, SDLK_ESCAPE}) {
        Tap(SDLK_F6);
        Type("pdt_size 99");
        ASSERT_TRUE(app->frame(0));
        Tap(close);
        Tap(SDLK_F6);
        Tap(SDLK_RETURN);
        Tap(SDLK_F6);
        EXPECT_EQ(Value("pdt_size"), "180");
        EXPECT_FALSE(Said("pdt_size 99"));
    }
}

TEST_F(Overlay, F12WritesANewNumberedPictureAndTheKeysAreRememberedAsSeen) {
    std::ofstream("padtrail-live-screenshot-1.png") << "an earlier picture";
    Start();
    EXPECT_EQ(err.str(), "");  // no window kept yet is nothing to say
    ASSERT_TRUE(app->frame(12));
    EXPECT_NE(app->status().find("F1 keys"), std::string::npos);
    Tap(SDLK_F1);
    Tap(SDLK_F1);
    const pictures::Image shot = Screenshot("padtrail-live-screenshot-2.png");
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    EXPECT_TRUE(
        Said("screenshot " +
             (std::filesystem::current_path() / "padtrail-live-screenshot-2.png").string()));
    EXPECT_EQ(ReadFile(Path("padtrail-live-screenshot-1.png")), "an earlier picture");
#ifndef _WIN32
    // Nothing can be created in /proc, even by root: the console says so.
    std::filesystem::current_path("/proc");
    Tap(SDLK_F12);
    EXPECT_TRUE(Said("screenshot: cannot write padtrail-live-screenshot-1.png"));
    std::filesystem::current_path(folder.path());
#endif
    ASSERT_EQ(app->close(), 0) << err.str();
    Start();
    ASSERT_TRUE(app->frame(0));
    EXPECT_EQ(app->status().find("F1 keys"), std::string::npos) << app->status();
    // Nothing changed since it was read: the file is not written again.
    const std::string state = Path("data") + "/" + padtrail_live::kLiveStateFile;
    struct stat before {};
    ASSERT_EQ(stat(state.c_str(), &before), 0);
    ASSERT_EQ(app->close(), 0) << err.str();
    struct stat after {};
    ASSERT_EQ(stat(state.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// A place kept off every screen (a monitor unplugged, a hand-edited file)
// opens the overlay on the screen, whole, and that is the place kept then.
TEST_F(Overlay, AKeptPlaceOffTheScreenComesBackOntoIt) {
    const struct {
        const char* kept;
        int x, y;
    } rows[] = {{"5000 3000", 1600 - 224, 1000 - 224},
                {"-31072 -31072", 0, 0},
                {"300 -50", 300, 0},
                {"400 200", 400, 200}};  // on the screen: where it was
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kept);
        std::filesystem::create_directories(Path("data"));
        std::ofstream(Path("data/padtrail-live-window.txt"))
            << "overlay 1\noverlay_position " << row.kept << "\n";
        Start();
        ASSERT_TRUE(app->frame(1));
        EXPECT_EQ(WindowSize().X, 224);
        EXPECT_EQ(WindowPosition().X, row.x);
        EXPECT_EQ(WindowPosition().Y, row.y);
        // Left with O, it keeps the place it was shown at.
        Tap(SDLK_o);
        ASSERT_EQ(app->close(), 0) << err.str();
        EXPECT_NE(ReadFile(Path("data/padtrail-live-window.txt"))
                      .find(fmt::format("overlay_position {} {}\n", row.x, row.y)),
                  std::string::npos)
            << ReadFile(Path("data/padtrail-live-window.txt"));
    }
    // Grown at the screen's edge (a larger view from the saved settings), it
    // moves back to show whole.
    std::ofstream(Path("data/padtrail-live-window.txt"))
        << "overlay 1\noverlay_position 1376 776\n";
    std::ofstream(Path("data/cfg/Padtrail.cfg")) << "pdt_size \"400\" //saved\n";
    Start();
    ASSERT_TRUE(app->frame(14));  // the saved settings load 0.1 s in
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(WindowSize().X, 500);
    EXPECT_EQ(WindowPosition().X, 1600 - 500);
    EXPECT_EQ(WindowPosition().Y, 1000 - 500);
    ASSERT_EQ(app->close(), 0) << err.str();
}

// The ordinary window's place and size and the colour behind the view are
// kept with the overlay's: a start from the desktop menu, with nothing said,
// comes up as it was left.
// A kept size larger than the screen (a display changed, a hand-edited file)
// opens fitted to the display, whole on it, as a kept place does.
TEST_F(Overlay, AKeptSizeLargerThanTheScreenIsFittedToIt) {
    std::filesystem::create_directories(Path("data"));
    std::ofstream(Path("data/padtrail-live-window.txt"))
        << "window_size 7680 4320\nwindow_position -3200 -1800\n";
    Start();
    ASSERT_TRUE(app->frame(1));
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0) << SDL_GetError();
    EXPECT_LE(WindowSize().X, display.w);
    EXPECT_LE(WindowSize().Y, display.h);
    EXPECT_GE(WindowPosition().X, display.x);
    EXPECT_GE(WindowPosition().Y, display.y);
    EXPECT_EQ(app->host().game.screen_size.X, WindowSize().X);
}

TEST_F(Overlay, TheOrdinaryWindowAndItsColourAreKeptToo) {
    padtrail_live::Options options;
    options.background = kGreen;
    Start(options);
    ASSERT_TRUE(app->frame(12));
    SDL_SetWindowSize(app->window(), 900, 500);
    SDL_SetWindowPosition(app->window(), 30, 40);
    ASSERT_TRUE(app->frame(0));
    ASSERT_EQ(app->close(), 0) << err.str();
    const std::string kept = ReadFile(Path("data/padtrail-live-window.txt"));
    for (const char* line :
         {"window_position 30 40\n", "window_size 900 500\n", "background #C8FFA0\n"})
        EXPECT_NE(kept.find(line), std::string::npos) << line << kept;

    Start();
    ASSERT_TRUE(app->frame(12));
    EXPECT_EQ(WindowSize().X, 900);
    EXPECT_EQ(WindowSize().Y, 500);
    EXPECT_EQ(WindowPosition().X, 30);
    EXPECT_EQ(WindowPosition().Y, 40);
    EXPECT_EQ(app->host().game.screen_size.X, 900);  // the screen the plugin is told of
    EXPECT_EQ(Screenshot("padtrail-live-screenshot-1.png").at(2, 2), kGreen);
    // Into the overlay and out: the ordinary window it goes back to is kept.
    SDL_SetWindowPosition(app->window(), 50, 60);
    ASSERT_TRUE(app->frame(0));
    Tap(SDLK_o);
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_NE(ReadFile(Path("data/padtrail-live-window.txt")).find("window_position 50 60\n"),
              std::string::npos);

    // --size says another; a place off every display comes back onto one.
    std::ofstream(Path("data/padtrail-live-window.txt"))
        << "window_position -5000 -5000\nwindow_size 900 500\nbackground #123456\n";
    options = {};
    options.size = {640, 480};
    options.size_given = true;
    options.background = 0xFF654321;
    Start(options);
    ASSERT_TRUE(app->frame(1));
    EXPECT_EQ(WindowSize().X, 640);
    EXPECT_EQ(WindowPosition().X, 0);
    EXPECT_EQ(WindowPosition().Y, 0);
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_NE(ReadFile(Path("data/padtrail-live-window.txt")).find("background #654321\n"),
              std::string::npos);
}

// Over a background with alpha, a screenshot is the plugin's view over it,
// as padtrail-host draws it: for a video editor to lay over footage.
TEST_F(Overlay, ABackgroundWithAlphaGivesScreenshotsWithAlpha) {
    padtrail_live::Options options;
    options.overlay = true;
    options.background = pictures::kTransparent;
    Start(options);
    ASSERT_TRUE(app->frame(30));
    Key(SDLK_F12);
    ASSERT_TRUE(app->frame(0));
    pictures::Image shot;
    std::string error;
    ASSERT_TRUE(pictures::read_png_with_alpha(Path("padtrail-live-screenshot-1.png"), shot, error))
        << error;
    const pictures::Image expected =
        pictures::rasterize(app->last_frame(), app->page_region(), pictures::kTransparent);
    EXPECT_EQ(shot.width, 224);
    EXPECT_TRUE(shot.pixels == expected.pixels);
    EXPECT_EQ(shot.at(0, 0), 0u);
    ASSERT_EQ(app->close(), 0) << err.str();
    EXPECT_NE(ReadFile(Path("data/padtrail-live-window.txt")).find("background transparent\n"),
              std::string::npos);

    // The ordinary window, half transparent green: the window's size.
    options = {};
    options.background = 0x8000FF00;
    options.size = {640, 480};
    options.size_given = true;
    Start(options);
    Tap(SDLK_o);
    ASSERT_FALSE(app->overlay());
    ASSERT_TRUE(app->frame(30));
    Key(SDLK_F12);
    ASSERT_TRUE(app->frame(0));
    ASSERT_TRUE(pictures::read_png_with_alpha(Path("padtrail-live-screenshot-2.png"), shot, error))
        << error;
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    EXPECT_EQ(shot.at(0, 0), 0x80008000u);  // premultiplied
    EXPECT_TRUE(shot.pixels ==
                pictures::rasterize(app->last_frame(), {0, 0, 640, 480}, 0x8000FF00).pixels);
    ASSERT_EQ(app->close(), 0) << err.str();

    // Green with no alpha at all: the window still shows green, as it shows
    // any colour without its alpha; only transparent shows the pictures' own.
    options = {};
    options.overlay = true;
    options.background = 0x0000FF00;
    Start(options);
    ASSERT_TRUE(app->frame(3));
    pictures::Image seen;
    for (int i = 0; i < 250; ++i) {
        ASSERT_TRUE(ReadWindowOnScreen(app->window(), seen));
        if (seen.at(0, 0) == 0xFF00FF00u)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(app->frame(0));
    }
    EXPECT_EQ(seen.at(0, 0), 0xFF00FF00u) << std::hex << seen.at(0, 0);
}

TEST_F(Overlay, AStateFileThatCannotBeReadOrWrittenIsSaid) {
    std::filesystem::create_directories(Path("data") + "/" + padtrail_live::kLiveStateFile);
    Start();
    EXPECT_TRUE(err.str().starts_with("padtrail-live: cannot read ")) << err.str();
    EXPECT_TRUE(err.str().ends_with(" (the window starts as it would the first time)\n"))
        << err.str();
    EXPECT_FALSE(app->overlay());  // as the first time
    // An ordinary window of the program's name, which the player may resize.
    EXPECT_FALSE(SDL_GetWindowFlags(app->window()) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(SDL_GetWindowFlags(app->window()) & SDL_WINDOW_RESIZABLE);
    EXPECT_STREQ(SDL_GetWindowTitle(app->window()), "Padtrail live");
    ASSERT_TRUE(app->frame(0));
    std::filesystem::remove("imgui.ini");
    // The ordinary window's place and size, kept at the end, cannot be.
    EXPECT_EQ(app->close(), 1);
    EXPECT_NE(err.str().find("padtrail-live: cannot keep the window's mode and place in"),
              std::string::npos)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists("imgui.ini"));  // nor anything beside it
    err.str("");
    Start();
    Tap(SDLK_o);
    EXPECT_TRUE(Said("cannot keep the window's mode and place: "));
    EXPECT_EQ(app->close(), 1);
    EXPECT_NE(err.str().find("padtrail-live: cannot keep the window's mode and place in"),
              std::string::npos)
        << err.str();
}

TEST(LiveCommandLine, TheBackgroundIsAColourAsWebPagesWriteIt) {
    EXPECT_EQ(command_line::parse_background("#00FF00"), 0xFF00FF00u);
    EXPECT_EQ(command_line::parse_background("#a0b1C9"), 0xFFA0B1C9u);
    EXPECT_EQ(command_line::parse_background("#a0b1C9d2"), 0xD2A0B1C9u);
    EXPECT_EQ(command_line::parse_background("transparent"), 0u);
    for (const char* bad : {"", "#", "00FF00", "#00FF0", "#00FF00F", "#00FG00", "#-0FF00",
                            " #00FF00", "#00FF00FF0", "Transparent", "none"})
        EXPECT_FALSE(command_line::parse_background(bad)) << bad;
}

}  // namespace

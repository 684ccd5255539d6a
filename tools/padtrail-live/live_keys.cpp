// padtrail-live's keys and window events.
#include <fmt/format.h>
#include <imgui.h>

#include "key_table.h"
#include "live_app.h"

namespace padtrail_live {

using script::Directive;

void LiveApp::handle(const SDL_Event& event) {
    const ImGuiIO& io = ImGui::GetIO();
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        quit_ = true;
        return;
    }
    if (!(overlay_.on() && overlay_.handle(event)))
        devices_.handle(event, !io.WantCaptureMouse, !windows_.typing(), player_.view());
    if (event.type == SDL_WINDOWEVENT) {
        window_.redraw();  // shown, exposed, resized: the picture must be there
        // The screen the plugin is told of at its next load is the window's.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !overlay_.on())
            player_.host().game.screen_size = {event.window.data1, event.window.data2};
    }
    if (event.type == SDL_KEYDOWN && !event.key.repeat)
        key(event.key.keysym.sym);
}

void LiveApp::key(SDL_Keycode key) {
    const KeyBinding* binding = binding_of(key);
    if (!binding || (binding->is_text && windows_.typing()))
        return;
    host::Game& game = player_.host().game;
    switch (binding->action) {
    case KeyAction::help:
        windows_.toggle_help();
        return;
    case KeyAction::settings:
        windows_.toggle_settings();
        return;
    case KeyAction::console:
        windows_.toggle_console();
        return;
    case KeyAction::legend:
        windows_.toggle_legend();
        return;
    case KeyAction::bring_view_back:
        bring_view_back();
        return;
    case KeyAction::game_state: {
        const host::GameMode next[] = {host::GameMode::offline, host::GameMode::online,
                                       host::GameMode::menu, host::GameMode::training};
        const int now = static_cast<int>(game.mode);
        player_.play(
            Directive{.kind = Directive::Kind::mode, .mode = next[now == 0 ? 3 : now - 1]});
        return;
    }
    case KeyAction::match: {
        const bool ended = game.online_game().GetbMatchEnded() == 0 &&
                           game.game_event_as_server().GetbMatchEnded() == 0;
        player_.play(Directive{.kind = Directive::Kind::match, .flag = ended});
        return;
    }
    case KeyAction::car:
        player_.play(Directive{.kind = Directive::Kind::car, .flag = !game.local_car_present});
        return;
    case KeyAction::cars:
        player_.play(Directive{.kind = Directive::Kind::cars, .count = (game.car_count + 1) % 5});
        return;
    case KeyAction::pause:
        clock_.toggle_pause();
        return;
    case KeyAction::step:
        clock_.step();
        return;
    case KeyAction::reload:
        // A module that cannot load leaves the window open, and F5 tries again.
        if (player_.reload())
            notices_.notice("the module reloaded from disk");  // the plugin says so in the console
        else
            say(player_.load_failure() + " (F5 tries again)");
        return;
    case KeyAction::record:
        player_.toggle_recording(outputs_.failures());
        return;
    case KeyAction::screenshot:
        screenshot_asked_ = true;
        return;
    case KeyAction::overlay:
        overlay_.set(!overlay_.on());
        return;
    case KeyAction::next_controller:
        say(devices_.next_device());
        keep_state();
        return;
    case KeyAction::bind_jump:
        say(devices_.bind_jump() ? "press the button you jump with"
                                 : "no controller to bind the jump on");
        return;
    case KeyAction::close_or_quit:
        if (windows_.close_innermost())
            return;
        // With nothing open, Esc quits; in the overlay only a second Esc does,
        // soon after: the first may have been meant for the game.
        if (overlay_.on() && !notices_.second_esc())
            return;
        quit_ = true;
        return;
    }
}

// As a player would: through the console variables, so the change is saved
// and recorded like any other.
// In the overlay, into the ordinary window it goes back to.
void LiveApp::bring_view_back() {
    const ImVec2 display = overlay_.on()
                               ? ImVec2(float(kept_.normal_size.X), float(kept_.normal_size.Y))
                               : ImGui::GetIO().DisplaySize;
    player_.run_console_line(fmt::format("pdt_posx {}", static_cast<int>(display.x / 4)));
    player_.run_console_line(fmt::format("pdt_posy {}", static_cast<int>(display.y / 2)));
}

}  // namespace padtrail_live

/*
 * Carries out one parsed directive by setting fields of the host's game or calling its game or
 * console, and does the reverse: describes the game as it stands in directives. What game_state
 * returns can be passed through apply, one by one, to set the same state again.
 */
#include "session_apply.h"

namespace script {

bool apply(const Directive& d, host::Host& host) {
    using Kind = Directive::Kind;
    switch (d.kind) {
    case Kind::tick:
        // Starts from a default input, so a field the directive does not carry cannot linger from
        // the tick before.
        host.game.local_input = ControllerInput{};
        host.game.local_input.Steer = d.steer;
        host.game.local_input.Pitch = d.pitch;
        host.game.local_input.Jump = d.jump ? 1 : 0;
        host.game.tick();
        return true;
    case Kind::wait:
        host.game.advance(d.seconds);
        return true;
    case Kind::console:
        host.console.execute(d.text);
        return true;
    case Kind::mode:
        host.game.mode = d.mode;
        return true;
    case Kind::match:
        host.game.set_match_ended(d.flag);
        return true;
    case Kind::car:
        host.game.local_car_present = d.flag;
        return true;
    case Kind::cars:
        host.game.car_count = d.count;
        return true;
    case Kind::frame:
    case Kind::unload:
    case Kind::load:
        return false;
    }
    return false;
}

std::vector<Directive> game_state(const host::Game& game) {
    using Kind = Directive::Kind;
    return {Directive{.kind = Kind::mode, .mode = game.mode},
            Directive{.kind = Kind::match, .flag = game.match_ended()},
            Directive{.kind = Kind::cars, .count = game.car_count},
            Directive{.kind = Kind::car, .flag = game.local_car_present}};
}

}  // namespace script

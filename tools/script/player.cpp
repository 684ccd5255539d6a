/*
 * Carries out one directive by changing the host directly or by calling the stage, and reads four
 * host settings back as directives. Nothing is kept between calls, so a script's effect rests on
 * the order in which its directives are played.
 */
#include "player.h"

namespace script {

bool play(const Directive& d, host::Host& host, Stage& stage) {
    using Kind = Directive::Kind;
    switch (d.kind) {
    case Kind::tick:
        for (int i = 0; i < d.count; ++i) {
            // Starts from a fresh input each time, so nothing left from the previous tick carries
            // over.
            host.game.local_input = ControllerInput{};
            host.game.local_input.Steer = d.steer;
            host.game.local_input.Pitch = d.pitch;
            host.game.local_input.Jump = d.jump ? 1 : 0;
            host.game.tick();
            // The tick has already run when the stage is asked: a stop at index 2 leaves three
            // ticks played.
            if (!stage.ticked(d, i))
                return false;
        }
        return true;
    case Kind::frame:
        for (int i = 0; i < d.count; ++i)
            if (!stage.frame(d))
                return false;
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
    case Kind::unload:
        stage.unload();
        return true;
    case Kind::load:
        return stage.load();
    }
    return false;
}

std::vector<Directive> game_state(const host::Game& game) {
    using Kind = Directive::Kind;
    // `flag` means ended for match, but present for car.
    return {Directive{.kind = Kind::mode, .mode = game.mode},
            Directive{.kind = Kind::match, .flag = game.match_ended()},
            Directive{.kind = Kind::cars, .count = game.car_count},
            Directive{.kind = Kind::car, .flag = game.local_car_present}};
}

}  // namespace script

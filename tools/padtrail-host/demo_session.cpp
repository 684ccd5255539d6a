#include "demo_session.h"

#include <cmath>

namespace padtrail_host {

using script::Directive;

std::vector<Directive> demo_session() {
    std::vector<Directive> demo;
    using Kind = Directive::Kind;
    // A frame every other tick, 60 a second, for the animation; the stills are
    // the named frames taken below.
    int ticks = 0;
    auto tick = [&](float steer, float pitch, bool jump) {
        demo.push_back({.kind = Kind::tick, .steer = steer, .pitch = pitch, .jump = jump});
        if (++ticks % 2 == 0)
            demo.push_back({.kind = Kind::frame, .still = false});
    };
    auto still = [&](const char* name) { demo.push_back({.kind = Kind::frame, .name = name}); };
    auto wait = [&](double seconds) { demo.push_back({.kind = Kind::wait, .seconds = seconds}); };
    auto console = [&](const char* line) { demo.push_back({.kind = Kind::console, .text = line}); };

    // The demo's data folder is fresh: the defaults, but for a larger view
    // that the pictures show well and a shorter freeze.
    wait(0.2);  // the plugin loads its saved settings
    for (const char* line :
         {"pdt_posx 300", "pdt_posy 300", "pdt_size 400", "pdt_history_duration 2.0"})
        console(line);

    // A sweeping turn of the stick, a sample every tick.
    const float pi = 3.14159265f;
    auto sweep = [&](int ticks, float radius, float from, float turn) {
        for (int i = 0; i < ticks; ++i) {
            const float angle = from + turn * static_cast<float>(i) / static_cast<float>(ticks);
            tick(radius * std::cos(angle), radius * std::sin(angle), false);
        }
    };
    sweep(60, 0.9f, 0, pi);
    still("live");
    sweep(30, 0.6f, pi, pi / 2);
    tick(-0.1f, 0.7f, true);  // the jump
    sweep(30, 0.5f, pi / 2, -pi);
    still("frozen");
    sweep(240, 0.8f, -pi / 2, 3 * pi);  // the freeze runs out after 2 s
    console("pdt_history_length 0.5");
    sweep(120, 0.9f, pi / 2, 2 * pi);
    still("long-history");
    console("pdt_color_default_start \"#FFD000FF\"");
    console("pdt_color_default_end \"#FF200020\"");
    sweep(90, 0.7f, 0, 1.5f * pi);
    still("colours");
    return demo;
}

}  // namespace padtrail_host

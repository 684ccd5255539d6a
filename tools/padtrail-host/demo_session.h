#pragma once
// padtrail-host's built-in demo, the session it plays without a script.
#include <vector>

#include "session_script.h"

namespace padtrail_host {

// The built-in demo: a few seconds of smooth stick motion showing each feature
// once, in order: the live trail, the view frozen after a jump, the freeze
// running out, a longer history, other colours. Its named stills are
// `kDemoStills`.
std::vector<script::Directive> demo_session();

struct DemoStill {
    const char* name;
    const char* shows;
};
inline constexpr DemoStill kDemoStills[] = {
    {"live", "the live trail: the newest sample brightest, older ones fading"},
    {"frozen", "frozen after a jump: the samples before it, after it, and the jump itself"},
    {"long-history", "live again, with a longer history (pdt_history_length 0.5)"},
    {"colours", "the live trail in colours of its own (pdt_color_default_start and _end)"},
};

}  // namespace padtrail_host

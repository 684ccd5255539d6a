#pragma once
// --stats: what the frames cost, counted as they are made and said once at
// exit.
#include <chrono>
#include <optional>
#include <cstdint>
#include <string>

namespace padtrail_live {

struct FrameStats {
    using Clock = std::chrono::steady_clock;

    // When the window opened.
    Clock::time_point wall_start{};
    double cpu_start = 0;  // the process's CPU seconds

    std::int64_t frames = 0;
    std::int64_t drawn = 0;
    std::int64_t skipped = 0;  // the same picture as the one before, not drawn again
    // CPU seconds of the drawn frames: the plugin's frame and its shapes on the
    // draw list; Dear ImGui's windows and the rendering.
    double plugin_cpu_seconds = 0;
    double render_cpu_seconds = 0;
    // The most reports a second the controller in use sent, over the
    // session's drawn frames; none while no controller drove.
    std::optional<int> most_reports;
};

// The line --stats says at `wall_now`, the process having used `cpu_now`
// seconds of CPU; empty when no frame was drawn.
std::string stats_line(const FrameStats& stats, FrameStats::Clock::time_point wall_now,
                       double cpu_now);

}  // namespace padtrail_live

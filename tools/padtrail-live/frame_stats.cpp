/*
 * Turns the totals gathered over a session into one line of averages, dividing CPU time by drawn
 * frames and by elapsed time.
 */
#include "frame_stats.h"

#include <fmt/format.h>

namespace padtrail_live {

std::string stats_line(const FrameStats& stats, FrameStats::Clock::time_point wall_now,
                       double cpu_now) {
    // Also keeps the divisions by `drawn` below from dividing by zero.
    if (stats.drawn <= 0)
        return {};
    const double wall = std::chrono::duration<double>(wall_now - stats.wall_start).count();
    const double cpu = cpu_now - stats.cpu_start;
    const double drawn = double(stats.drawn);
    // Total seconds to milliseconds a frame: 0.5 s over 250 drawn frames gives 2 ms.
    const double plugin_ms = 1000 * stats.plugin_cpu_seconds / drawn;
    const double render_ms = 1000 * stats.render_cpu_seconds / drawn;
    // CPU time adds up over threads, so this can pass 100: 3 s used in 2 s is 150%.
    const double share = wall > 0 ? 100 * cpu / wall : 0.0;
    // No value adds nothing to the line, while zero says the stick stayed at rest.
    const std::string reports =
        !stats.most_reports ? std::string()
        : *stats.most_reports > 0
            ? fmt::format("; the controller reported up to {} times a second", *stats.most_reports)
            : std::string("; the controller's stick stayed at rest");
    return fmt::format(
        "padtrail-live: {} frames in {:.1f} s, {} drawn ({} the same as the one before, not "
        "drawn again); CPU a drawn frame: the plugin's drawing {:.3f} ms, Dear ImGui's windows "
        "and rendering {:.3f} ms; the program used {:.1f}% of one core{}\n",
        stats.frames, wall, stats.drawn, stats.skipped, plugin_ms, render_ms, share, reports);
}

}  // namespace padtrail_live

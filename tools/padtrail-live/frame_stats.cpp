#include "frame_stats.h"

#include <fmt/format.h>

namespace padtrail_live {

std::string stats_line(const FrameStats& stats, FrameStats::Clock::time_point wall_now,
                       double cpu_now) {
    if (stats.drawn <= 0)
        return {};
    const double wall = std::chrono::duration<double>(wall_now - stats.wall_start).count();
    const double cpu = cpu_now - stats.cpu_start;
    return fmt::format(
        "padtrail-live: {} frames in {:.1f} s, {} drawn ({} the same as the one before, not "
        "drawn again); CPU a drawn frame: the plugin's drawing {:.3f} ms, Dear ImGui's windows "
        "and rendering {:.3f} ms; the program used {:.1f}% of one core\n",
        stats.frames, wall, stats.drawn, stats.skipped,
        1000 * stats.plugin_cpu_seconds / double(stats.drawn),
        1000 * stats.render_cpu_seconds / double(stats.drawn), wall > 0 ? 100 * cpu / wall : 0.0);
}

}  // namespace padtrail_live

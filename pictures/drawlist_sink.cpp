#include "drawlist_sink.h"

#include <imgui.h>

#include <algorithm>  // std::min, std::max, std::clamp
#include <climits>
#include <cmath>  // std::atan2
#include <cstdint>
#include <cstdlib>  // std::abs

namespace pictures {

namespace {

ImU32 colour(Rgba c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

// Pixels x..x+w-1, y..y+h-1, as float corners for the draw list.
void pixels(ImDrawList& list, float x, float y, float w, float h, ImU32 color) {
    list.AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), color);
}

// Wide sums, held to int's range: a sample far beyond the view saturates at
// the plugin, and a shift must not carry it past.
int moved(int at, int by) {
    const std::int64_t sum = std::int64_t{at} + by;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX));
}

Vector2 moved(Vector2 at, Vector2 by) {
    return {moved(at.X, by.X), moved(at.Y, by.Y)};
}

}  // namespace

void DrawListSink::outline(Vector2 corner, Vector2 size, Rgba color) {
    corner = moved(corner, shift_);
    // Four one-pixel strips that do not overlap, so a translucent colour is
    // laid once on every pixel, as cairo's stroke does.
    const float x = float(corner.X), y = float(corner.Y), w = float(size.X), h = float(size.Y);
    if (w < 1 || h < 1)
        return;
    const ImU32 c = colour(color);
    pixels(list_, x, y, w, 1, c);
    if (h > 1)
        pixels(list_, x, y + h - 1, w, 1, c);
    if (h > 2) {
        pixels(list_, x, y + 1, 1, h - 2, c);
        if (w > 1)
            pixels(list_, x + w - 1, y + 1, 1, h - 2, c);
    }
}

void DrawListSink::fill(Vector2 corner, Vector2 size, Rgba color) {
    corner = moved(corner, shift_);
    pixels(list_, float(corner.X), float(corner.Y), float(size.X), float(size.Y), colour(color));
}

void DrawListSink::thin_line(Vector2 from, Vector2 to, Rgba color) {
    from = moved(from, shift_);
    to = moved(to, shift_);
    const ImU32 c = colour(color);
    if (from.X == to.X || from.Y == to.Y) {
        // Straight lines (the grid) cover whole pixels, both ends included.
        const float x = float(std::min(from.X, to.X)), y = float(std::min(from.Y, to.Y));
        // Counted wide: the ends may be as far apart as int's range.
        const auto length = [](int a, int b) { return float(std::abs(std::int64_t{b} - a)) + 1; };
        pixels(list_, x, y, length(from.X, to.X), length(from.Y, to.Y), c);
        return;
    }
    list_.AddLine(ImVec2(from.X + 0.5f, from.Y + 0.5f), ImVec2(to.X + 0.5f, to.Y + 0.5f), c, 1.0f);
}

void DrawListSink::wide_line(Vector2 from, Vector2 to, float width, Rgba color) {
    from = moved(from, shift_);
    to = moved(to, shift_);
    // One convex shape, the line with its round ends, filled once: a
    // translucent line is not darker where its ends overlap it.
    const ImU32 c = colour(color);
    const ImVec2 a(float(from.X), float(from.Y)), b(float(to.X), float(to.Y));
    const float radius = width * 0.5f;
    const float angle =
        (from.X == to.X && from.Y == to.Y) ? 0.0f : std::atan2(b.y - a.y, b.x - a.x);
    const float quarter = 1.5707964f;
    list_.PathArcTo(b, radius, angle - quarter, angle + quarter);
    list_.PathArcTo(a, radius, angle + quarter, angle + 3 * quarter);
    list_.PathFillConvex(c);
}

}  // namespace pictures

#include "window_place.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace padtrail_live {

namespace {

// How far `value` lies outside [low, high]: 0 inside it.
std::int64_t outside(std::int64_t value, std::int64_t low, std::int64_t high) {
    return value < low ? low - value : value > high ? value - high : 0;
}

// A side of the window moved the least so it lies in [start, start + room);
// to `start` when it is longer than the room.
int fit(int at, int length, int start, int room) {
    return length >= room ? start : std::clamp(at, start, start + room - length);
}

// The display nearest to a window of `size` at `at` (its centre's distance),
// or null when there is none to go by.
const DisplayArea* nearest_display(WindowPosition at, Vector2 size,
                                   std::span<const DisplayArea> displays) {
    const DisplayArea* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    // The centre, in 64 bits: a kept place is any int the file held.
    const std::int64_t centre_x = std::int64_t{at.x} + size.X / 2;
    const std::int64_t centre_y = std::int64_t{at.y} + size.Y / 2;
    for (const DisplayArea& display : displays) {
        if (display.width <= 0 || display.height <= 0)
            continue;
        const std::int64_t dx =
            outside(centre_x, display.x, std::int64_t{display.x} + display.width - 1);
        const std::int64_t dy =
            outside(centre_y, display.y, std::int64_t{display.y} + display.height - 1);
        // In doubles: two squares of 32-bit distances would overflow 64 bits.
        const double distance = static_cast<double>(dx) * static_cast<double>(dx) +
                                static_cast<double>(dy) * static_cast<double>(dy);
        if (distance < best) {
            best = distance;
            nearest = &display;
        }
    }
    return nearest;
}

}  // namespace

WindowPosition onto_display(WindowPosition at, Vector2 size,
                            std::span<const DisplayArea> displays) {
    const DisplayArea* nearest = nearest_display(at, size, displays);
    if (!nearest)
        return at;
    return {fit(at.x, size.X, nearest->x, nearest->width),
            fit(at.y, size.Y, nearest->y, nearest->height)};
}

Vector2 fit_to_display(WindowPosition at, Vector2 size, Vector2 smallest,
                       std::span<const DisplayArea> displays) {
    const DisplayArea* nearest = nearest_display(at, size, displays);
    if (!nearest)
        return size;
    return {std::max(std::min(size.X, nearest->width), smallest.X),
            std::max(std::min(size.Y, nearest->height), smallest.Y)};
}

std::vector<DisplayArea> display_areas() {
    std::vector<DisplayArea> areas;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect area{};
        if (SDL_GetDisplayUsableBounds(i, &area) != 0 && SDL_GetDisplayBounds(i, &area) != 0)
            continue;
        areas.push_back({area.x, area.y, area.w, area.h});
    }
    return areas;
}

}  // namespace padtrail_live

#pragma once
// A window's kept place brought back onto a display: a monitor unplugged, a
// resolution lowered or a hand-edited file must never open it where nobody
// can see or reach it (borderless, the overlay has no title bar to drag).
#include <span>
#include <vector>

#include "bakkesmod/wrappers/wrapperstructs.h"
#include "live_state.h"

namespace padtrail_live {

// A display's area on the desktop, in the window system's coordinates.
struct DisplayArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Where a window of `size` kept at `at` opens: on the display nearest to
// where it was (its centre's distance), moved the least so it lies whole on
// it (its top left corner, when it is larger). `at` itself when it already
// does, or when there is no display to go by.
WindowPosition onto_display(WindowPosition at, Vector2 size, std::span<const DisplayArea> displays);

// A kept size fitted to the display nearest to where the window of that size
// stood at `at`, as a kept place is: no larger than the display (and no
// smaller than `smallest`). `size` itself when there is no display to go by.
Vector2 fit_to_display(WindowPosition at, Vector2 size, Vector2 smallest,
                       std::span<const DisplayArea> displays);

// The displays' usable areas (without the desktop's panels), as SDL knows
// them.
std::vector<DisplayArea> display_areas();

}  // namespace padtrail_live

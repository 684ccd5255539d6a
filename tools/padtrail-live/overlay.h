#pragma once
// The overlay's geometry: the window is the plugin's view and a margin round
// it, wide enough for the icons the view draws past its edge at their largest
// setting. The host shifts the canvas so the view sits at the margin wherever
// `pdt_posx` and `pdt_posy` place it on the screen the plugin knows.
#include "input_devices.h"

namespace padtrail_live {

// The overlay window's edge for a view of edge `size`: the view and its
// margin (view_margin.h).
int overlay_window_edge(int size);
// The largest view `pdt_size` allows.
int largest_view();
// The largest view (at least 1, at most 800, as `pdt_size` allows) whose
// overlay window fits in an edge of `edge` pixels.
int overlay_view_size(int edge);
// What the host adds to the plugin's coordinates to draw `view` at the margin.
struct CanvasShift {
    int x = 0;
    int y = 0;
};
CanvasShift overlay_shift(ViewSquare view);

}  // namespace padtrail_live

#include "overlay.h"

#include <algorithm>

#include "SettingsTable.h"
#include "view_margin.h"

namespace padtrail_live {

namespace {

// pdt_size's own range.
const int kSmallestView = static_cast<int>(FindSetting("pdt_size")->minimum);
const int kLargestView = static_cast<int>(FindSetting("pdt_size")->maximum);

}  // namespace

int largest_view() {
    return kLargestView;
}

int overlay_window_edge(int size) {
    return size + 2 * pictures::view_margin(size);
}

int overlay_view_size(int edge) {
    // The window's edge grows with the view's, so the answer is where it stops
    // fitting; a guess a little above it, walked down, finds it.
    int size = std::clamp(edge, kSmallestView, kLargestView);
    while (size > kSmallestView && overlay_window_edge(size) > edge)
        --size;
    return size;
}

CanvasShift overlay_shift(ViewSquare view) {
    const int margin = pictures::view_margin(2 * view.half);
    return {margin - (view.centre_x - view.half), margin - (view.centre_y - view.half)};
}

}  // namespace padtrail_live

// What padtrail-live's window shows, as pictures: the region of the screen
// the browser source's page and the overlay show, and the screenshot.
#include "live_app.h"
#include "overlay.h"

namespace padtrail_live {

// What the overlay shows: the view and its margin, on the screen the plugin
// draws on.
pictures::Crop LiveApp::page_region(ViewSquare view) {
    const CanvasShift shift = overlay_shift(view);
    const int edge = overlay_window_edge(view.size);
    return {-shift.x, -shift.y, edge, edge};
}

pictures::Crop LiveApp::page_region() const {
    return page_region(player_.view());
}

// The window as it shows; over a background with alpha, the plugin's view as
// padtrail-host draws it over that background, the window's size.
pictures::Image LiveApp::screenshot() const {
    const std::uint32_t background = options_.background.value_or(pictures::kBackground);
    if (background >> 24 == 0xFF)
        return window_.read_back();
    const Vector2 size = window_.size();
    pictures::Crop region{0, 0, size.X, size.Y};
    if (overlay_.on())
        region = page_region(player_.view());
    return pictures::rasterize(last_frame_, region, background);
}

}  // namespace padtrail_live

#pragma once
// The margin every picture of the view alone keeps round it: padtrail-host's
// stills and animations cropped to the view, padtrail-live's overlay and its
// browser source's page. One rule, so a frame shows the same in each.
namespace pictures {

// The jump icon reaches 0.075 of the view past its edge at its largest
// setting: an eighth holds it, and 8 pixels the smallest views' icons.
constexpr int view_margin(int side) {
    return side / 8 > 8 ? side / 8 : 8;
}

}  // namespace pictures

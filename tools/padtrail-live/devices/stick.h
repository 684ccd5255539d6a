#pragma once
// What every source of the stick gives a tick, and the view square the mouse
// is read against.
namespace padtrail_live {

struct Stick {
    float steer = 0;
    float pitch = 0;
    bool jump = false;
};

// The plugin's view square in window pixels, for the mouse.
struct ViewSquare {
    int centre_x = 200;
    int centre_y = 200;
    int half = 90;
    int size = 180;  // its edge: twice `half`, and one more when odd
};

}  // namespace padtrail_live

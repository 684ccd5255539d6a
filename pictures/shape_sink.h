#pragma once
// What a frame's canvas calls become on a surface. `paint` walks the recorded
// calls, keeps the canvas state (position, colour) and hands each sink whole
// shapes, so every picture of a frame (cairo's PNG, the live window's draw
// list) shows the same geometry:
//   - boxes sit on whole pixels: a box of edge n at x covers pixels x..x+n-1;
//   - outlines and default-width lines are one pixel wide, through pixel
//     centres, with square ends;
//   - lines with a width have round ends and are antialiased.
// The recorded calls themselves are the third sink: trace_lines writes them.
#include <cstdint>

#include "canvas_recorder.h"

namespace pictures {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

class ShapeSink {
  public:
    virtual ~ShapeSink() = default;
    virtual void outline(Vector2 corner, Vector2 size, Rgba color) = 0;
    virtual void fill(Vector2 corner, Vector2 size, Rgba color) = 0;
    virtual void thin_line(Vector2 from, Vector2 to, Rgba color) = 0;
    virtual void wide_line(Vector2 from, Vector2 to, float width, Rgba color) = 0;
};

// Widths at or above this are not drawn: no screen is that large, and cairo
// would spend its time on them.
inline constexpr float kMaxLineWidth = 1e4f;

// Hands `sink` the shapes of `frame`, in order. Boxes with a size that is not
// positive, and lines whose width is not a number, not positive or too large,
// draw nothing.
void paint(const host::Frame& frame, ShapeSink& sink);

}  // namespace pictures

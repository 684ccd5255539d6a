/*
 * Replays a frame's recorded calls in order against a position and a colour that live for one
 * paint. State calls change those two, and drawing calls pass them on to the sink; lines bring
 * their own ends and ignore the position.
 */
#include "shape_sink.h"

namespace pictures {

void paint(const host::Frame& frame, ShapeSink& sink) {
    // A shape drawn before the first SetColor is handed over with alpha 0.
    Vector2 position{};
    Rgba color{};
    for (const host::CanvasCall& call : frame.calls) {
        switch (call.op) {
        case host::CanvasCall::Op::SetColor:
            color = {call.rgba[0], call.rgba[1], call.rgba[2], call.rgba[3]};
            break;
        case host::CanvasCall::Op::SetPosition:
            position = call.a;
            break;
        case host::CanvasCall::Op::DrawBox:
            if (call.a.X > 0 && call.a.Y > 0)
                sink.outline(position, call.a, color);
            break;
        case host::CanvasCall::Op::FillBox:
            if (call.a.X > 0 && call.a.Y > 0)
                sink.fill(position, call.a, color);
            break;
        case host::CanvasCall::Op::DrawLine:
            sink.thin_line(call.a, call.b, color);
            break;
        case host::CanvasCall::Op::DrawThickLine:
            if (call.width > 0 && call.width < kMaxLineWidth)  // false for NaN
                sink.wide_line(call.a, call.b, call.width, color);
            break;
        }
    }
}

}  // namespace pictures

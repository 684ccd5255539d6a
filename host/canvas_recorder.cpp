/*
 * Appends one CanvasCall per canvas call to the Frame the recorder was built with, and turns such
 * a frame into JSON lines. The recorder holds only a reference, so the Frame must outlive it. No
 * colour or position is resolved here: a box is stored with its size alone, and whoever reads the
 * records must apply the earlier SetColor and SetPosition calls in order.
 */
#include "canvas_recorder.h"

#include <fmt/format.h>

namespace host {

void CanvasRecorder::SetColor(unsigned char red, unsigned char green, unsigned char blue,
                              unsigned char alpha) {
    // Fields an op does not use keep their zero defaults, so `op` decides which of them mean
    // anything.
    CanvasCall call{CanvasCall::Op::SetColor};
    call.rgba[0] = red;
    call.rgba[1] = green;
    call.rgba[2] = blue;
    call.rgba[3] = alpha;
    frame_.calls.push_back(call);
}

void CanvasRecorder::SetPosition(Vector2 position) {
    frame_.calls.push_back({CanvasCall::Op::SetPosition, {}, position});
}

void CanvasRecorder::DrawBox(Vector2 size) {
    frame_.calls.push_back({CanvasCall::Op::DrawBox, {}, size});
}

void CanvasRecorder::FillBox(Vector2 size) {
    frame_.calls.push_back({CanvasCall::Op::FillBox, {}, size});
}

void CanvasRecorder::DrawLine(Vector2 start, Vector2 end) {
    frame_.calls.push_back({CanvasCall::Op::DrawLine, {}, start, end});
}

// Has an op of its own, since a width of 0 in a plain DrawLine record only means that none was
// given.
void CanvasRecorder::DrawLine(Vector2 start, Vector2 end, float width) {
    frame_.calls.push_back({CanvasCall::Op::DrawThickLine, {}, start, end, width});
}

// The prefix leaves the JSON object open and each case closes it and ends the line, so a new op
// needs a case here. Doubled braces are {fmt}'s escape for one brace. A SetPosition to 3, 4 in
// frame 0 gives {"frame":0,"op":"SetPosition","pos":[3,4]}.
std::string trace_lines(const Frame& frame) {
    std::string out;
    for (const CanvasCall& call : frame.calls) {
        auto it = std::back_inserter(out);
        fmt::format_to(it, "{{\"frame\":{},", frame.index);
        switch (call.op) {
        case CanvasCall::Op::SetColor:
            fmt::format_to(it, "\"op\":\"SetColor\",\"rgba\":[{},{},{},{}]}}\n", call.rgba[0],
                           call.rgba[1], call.rgba[2], call.rgba[3]);
            break;
        case CanvasCall::Op::SetPosition:
            fmt::format_to(it, "\"op\":\"SetPosition\",\"pos\":[{},{}]}}\n", call.a.X, call.a.Y);
            break;
        case CanvasCall::Op::DrawBox:
        case CanvasCall::Op::FillBox:
            fmt::format_to(it, "\"op\":\"{}\",\"size\":[{},{}]}}\n",
                           call.op == CanvasCall::Op::DrawBox ? "DrawBox" : "FillBox", call.a.X,
                           call.a.Y);
            break;
        case CanvasCall::Op::DrawLine:
            fmt::format_to(it, "\"op\":\"DrawLine\",\"from\":[{},{}],\"to\":[{},{}]}}\n", call.a.X,
                           call.a.Y, call.b.X, call.b.Y);
            break;
        // Traced under the same name as a plain line; the "width" key tells them apart. NaN fails
        // the first test below, and an infinity the second, because infinity minus itself is NaN.
        case CanvasCall::Op::DrawThickLine:
            // {fmt} writes a float as the shortest decimal that reads back to
            // the same float. JSON has no NaN or infinity: those become null.
            if (call.width == call.width && call.width - call.width == 0)
                fmt::format_to(it,
                               "\"op\":\"DrawLine\",\"from\":[{},{}],\"to\":[{},{}],"
                               "\"width\":{}}}\n",
                               call.a.X, call.a.Y, call.b.X, call.b.Y, call.width);
            else
                fmt::format_to(it,
                               "\"op\":\"DrawLine\",\"from\":[{},{}],\"to\":[{},{}],"
                               "\"width\":null}}\n",
                               call.a.X, call.a.Y, call.b.X, call.b.Y);
            break;
        }
    }
    return out;
}

}  // namespace host

#pragma once
// A canvas that keeps every call a drawable makes, in order, with its
// arguments: the host rasterizes and traces frames from these records.
#include <cstdint>
#include <string>
#include <vector>

#include "bakkesmod/wrappers/host_interfaces.h"

namespace host {

struct CanvasCall {
    enum class Op { SetColor, SetPosition, DrawBox, FillBox, DrawLine, DrawThickLine };
    Op op;
    std::uint8_t rgba[4] = {};  // SetColor
    Vector2 a{};                // position, size, or line start
    Vector2 b{};                // line end
    float width = 0;            // DrawThickLine
};

struct Frame {
    std::int64_t index = 0;  // frames since the host started, from 0
    std::vector<CanvasCall> calls;
};

class CanvasRecorder final : public hostapi::CanvasBackend {
  public:
    explicit CanvasRecorder(Frame& frame) : frame_(frame) {}

    void SetColor(unsigned char red, unsigned char green, unsigned char blue,
                  unsigned char alpha) override;
    void SetPosition(Vector2 position) override;
    void DrawBox(Vector2 size) override;
    void FillBox(Vector2 size) override;
    void DrawLine(Vector2 start, Vector2 end) override;
    void DrawLine(Vector2 start, Vector2 end, float width) override;

  private:
    Frame& frame_;
};

// A canvas that draws nothing, for measuring what a drawable itself costs.
class NullCanvas final : public hostapi::CanvasBackend {
  public:
    void SetColor(unsigned char, unsigned char, unsigned char, unsigned char) override {}
    void SetPosition(Vector2) override {}
    void DrawBox(Vector2) override {}
    void FillBox(Vector2) override {}
    void DrawLine(Vector2, Vector2) override {}
    void DrawLine(Vector2, Vector2, float) override {}
};

// One JSON object per call, one per line:
// {"frame":0,"op":"DrawLine","from":[245,105],"to":[250,121],"width":10.8}
std::string trace_lines(const Frame& frame);

}  // namespace host

#pragma once
// The live window's sink: a frame's shapes on a Dear ImGui draw list (the
// background list of the host's context), with the geometry of the PNG
// pictures: boxes on whole pixels, one-pixel outlines and default lines,
// round-ended wide lines, colours with their alpha.
#include "shape_sink.h"

struct ImDrawList;

namespace pictures {

class DrawListSink final : public ShapeSink {
  public:
    // `shift` moves every shape by that many pixels (the overlay draws the
    // view at its margin wherever the plugin places it).
    explicit DrawListSink(ImDrawList& list, Vector2 shift = {0, 0}) : list_(list), shift_(shift) {}

    void outline(Vector2 corner, Vector2 size, Rgba color) override;
    void fill(Vector2 corner, Vector2 size, Rgba color) override;
    void thin_line(Vector2 from, Vector2 to, Rgba color) override;
    void wide_line(Vector2 from, Vector2 to, float width, Rgba color) override;

  private:
    ImDrawList& list_;
    Vector2 shift_;
};

}  // namespace pictures

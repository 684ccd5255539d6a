/*
 * Passes a plugin's drawing calls straight to the host's canvas, which keeps the colour and
 * position between them. A handle without a canvas ignores the calls, and copies of a handle draw
 * on the same canvas.
 */
#pragma once
#include "host_interfaces.h"
#include "wrapperstructs.h"

// The frame's drawing surface. Boxes start at the last position set.
class CanvasWrapper {
  public:
    explicit CanvasWrapper(hostapi::CanvasBackend* canvas = nullptr) : canvas_(canvas) {}

    // Where char is signed, a channel of 200 arrives as -56; the cast to unsigned char brings back
    // 200 before the backend sees it.
    void SetColor(char red, char green, char blue, char alpha) {
        if (canvas_)
            canvas_->SetColor(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                              static_cast<unsigned char>(blue), static_cast<unsigned char>(alpha));
    }
    void SetPosition(Vector2 position) {
        if (canvas_)
            canvas_->SetPosition(position);
    }
    void DrawBox(Vector2 size) {
        if (canvas_)
            canvas_->DrawBox(size);
    }
    void FillBox(Vector2 size) {
        if (canvas_)
            canvas_->FillBox(size);
    }
    void DrawLine(Vector2 start, Vector2 end) {
        if (canvas_)
            canvas_->DrawLine(start, end);
    }
    void DrawLine(Vector2 start, Vector2 end, float width) {
        if (canvas_)
            canvas_->DrawLine(start, end, width);
    }

  private:
    hostapi::CanvasBackend* canvas_;
};

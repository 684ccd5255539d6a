// Drawing the view: outer box, grid, and the live trail or the frozen chains
// with the jump icon.
#include "Padtrail.h"

namespace {

void SetColor(CanvasWrapper& canvas, PackedColor color) {
    canvas.SetColor(static_cast<char>(ColorByte(color, 24)),
                    static_cast<char>(ColorByte(color, 16)), static_cast<char>(ColorByte(color, 8)),
                    static_cast<char>(ColorByte(color, 0)));
}

// Top-left corner of a box of edge `boxSize` centred on the sample's place.
// The single-precision product truncates toward zero; stick values that do not
// give an int (NaN, infinities, far beyond the box) saturate, and the sums are
// done wide, so no stick value leads to an undefined conversion or overflow.
Vector2 BoxCorner(const ControllerInput& sample, int halfView, int boxSize, int viewX, int viewY) {
    const float h = static_cast<float>(halfView);
    const std::int64_t x = std::int64_t{TruncateSaturated(h * sample.Steer)} - boxSize / 2 + viewX;
    const std::int64_t y = std::int64_t{TruncateSaturated(h * sample.Pitch)} - boxSize / 2 + viewY;
    return {SaturateToInt(x), SaturateToInt(y)};
}

std::int64_t Distance(int a, int b) {
    const std::int64_t d = std::int64_t{a} - b;
    return d < 0 ? -d : d;
}

}  // namespace

void Padtrail::Render(CanvasWrapper canvas) {
    if (!IsViewActive())
        return;
    const int h = viewSize / 2;

    SetColor(canvas, outerBoxColor);
    canvas.SetPosition({viewX - h, viewY - h});
    canvas.DrawBox({viewSize, viewSize});
    if (showGrid) {
        canvas.DrawLine({viewX - h, viewY}, {viewX + h, viewY});
        canvas.DrawLine({viewX, viewY - h}, {viewX, viewY + h});
    }

    if (freezeTicksLeft > 0) {
        if (!pauseOnJump || preJumpInputs.empty())
            return;
        DrawInputChain(canvas, preJumpInputs, preStartColor, preEndColor);
        if (!postJumpInputs.empty())
            DrawInputChain(canvas, postJumpInputs, postStartColor, postEndColor);
        SetColor(canvas, jumpIconColor);
        canvas.SetPosition(BoxCorner(preJumpInputs.back(), h, jumpIconSize, viewX, viewY));
        canvas.FillBox({jumpIconSize, jumpIconSize});
    } else if (showCurrentPosition) {
        DrawInputChain(canvas, history, defaultStartColor, defaultEndColor);
    }
}

// Newest sample first, so where icons overlap the older one lies on top. Each
// icon after the first is joined to the previous (newer) one by a line in its
// own colour, unless the two icons overlap.
void Padtrail::DrawInputChain(CanvasWrapper canvas, std::span<const ControllerInput> samples,
                              PackedColor startColor, PackedColor endColor) {
    const int count = static_cast<int>(samples.size());
    const int h = viewSize / 2;
    const int lineOffset = TruncateSaturated(lineThickness * 0.5f);
    Vector2 newer{};
    for (int i = 0; i < count; ++i) {
        const ControllerInput& sample = samples[count - 1 - i];
        SetColor(canvas, LerpColor(startColor, endColor, i, count));
        const Vector2 corner = BoxCorner(sample, h, iconSize, viewX, viewY);
        canvas.SetPosition(corner);
        canvas.FillBox({iconSize, iconSize});

        // The icon's centre, raised by half the line width.
        const Vector2 point{SaturateToInt(std::int64_t{corner.X} + iconSize / 2),
                            SaturateToInt(std::int64_t{corner.Y} + iconSize / 2 - lineOffset)};
        if (i >= 1) {
            const bool overlap =
                Distance(point.X, newer.X) < iconSize && Distance(point.Y, newer.Y) < iconSize;
            if (!overlap)
                canvas.DrawLine(point, newer, lineThickness);
        }
        newer = point;
    }
}

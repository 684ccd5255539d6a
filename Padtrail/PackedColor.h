#pragma once
#include <cstdint>

#include "PixelMath.h"
#include "bakkesmod/wrappers/wrapperstructs.h"

// Red in the most significant byte, then green, blue, alpha.
using PackedColor = std::uint32_t;

inline unsigned char ColorByte(PackedColor color, int shift) {
    return static_cast<unsigned char>((color >> shift) & 0xFFu);
}

// Truncates each 0..255 channel and keeps its low eight bits: 252.5 gives 252,
// 256 gives 0, -1 gives 255. A channel that does not fit an int, or is NaN,
// gives 0.
inline PackedColor PackColor(LinearColor color) {
    auto channel = [](float value) {
        return static_cast<PackedColor>(static_cast<std::uint32_t>(TruncateOr(value, 0)) & 0xFFu);
    };
    return channel(color.R) << 24 | channel(color.G) << 16 | channel(color.B) << 8 |
           channel(color.A);
}

// Colour `index` of `count` along the gradient from `start` to `end`. Every
// step is single precision and the product is formed before the start is
// added, so the oldest sample (index count-1) stops one step short of `end`.
inline PackedColor LerpColor(PackedColor start, PackedColor end, int index, int count) {
    if (index < 0)
        index = 0;
    if (index > count)
        index = count;
    const float t = count > 0 ? static_cast<float>(index) / static_cast<float>(count) : 0.0f;
    PackedColor result = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int from = ColorByte(start, shift);
        const int to = ColorByte(end, shift);
        const float product = static_cast<float>(to - from) * t;
        const float value = product + static_cast<float>(from);
        result |= static_cast<PackedColor>(static_cast<int>(value)) << shift;
    }
    return result;
}

#pragma once
// Float-to-int conversions with a defined answer for every input. Values that
// fit an int truncate toward zero as a plain cast would; the rest (NaN,
// infinities, anything beyond the int range) get the fallback or saturate.
#include <cstdint>
#include <limits>

inline bool FitsInt(float value) {
    // 2^31 is exact in float; NaN fails both comparisons.
    return value >= -2147483648.0f && value < 2147483648.0f;
}

inline int TruncateOr(float value, int fallback) {
    return FitsInt(value) ? static_cast<int>(value) : fallback;
}

// Truncates, saturating at the int limits; NaN gives 0.
inline int TruncateSaturated(float value) {
    if (FitsInt(value))
        return static_cast<int>(value);
    if (value != value)
        return 0;
    return value > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

// Pixel sums done wide and brought back into the int range, so coordinates
// built from extreme stick values never overflow.
inline int SaturateToInt(std::int64_t value) {
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

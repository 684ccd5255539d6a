#pragma once
// Frames of canvas calls made by hand, for tests and benchmarks of what is
// drawn from them: the calls a plugin's drawing would record.
#include <cstdint>
#include <string>

#include "canvas_recorder.h"

inline void AddColour(host::Frame& frame, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a) {
    host::CanvasCall call{host::CanvasCall::Op::SetColor};
    call.rgba[0] = r, call.rgba[1] = g, call.rgba[2] = b, call.rgba[3] = a;
    frame.calls.push_back(call);
}

inline void AddBox(host::Frame& frame, int left, int top, int size) {
    frame.calls.push_back({host::CanvasCall::Op::SetPosition, {}, {left, top}});
    frame.calls.push_back({host::CanvasCall::Op::FillBox, {}, {size, size}});
}

// Standard base64 (RFC 4648) back to its bytes; padding and line breaks skipped.
inline std::string DecodeBase64(const std::string& text) {
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        const std::size_t digit = digits.find(c);
        if (digit == std::string::npos)
            continue;
        value = value << 6 | int(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char(value >> bits & 0xFF);
        }
    }
    return out;
}

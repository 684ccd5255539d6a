#pragma once
// Turns a frame's canvas calls into a picture, as the game would show it over
// a dark scene.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas_recorder.h"

namespace pictures {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
    // Drawn over transparency: the pixels carry alpha, their colour
    // premultiplied by it, as cairo keeps them. Otherwise every pixel is opaque.
    bool has_alpha = false;

    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr std::uint32_t kBackground = 0xFF202428;
// Nothing behind the view: a picture to lay over other footage.
inline constexpr std::uint32_t kTransparent = 0x00000000;

// A premultiplied pixel's colour as it is without its alpha (0xAARRGGBB),
// rounded as cairo's PNG writer rounds it, so every format shows the same.
std::uint32_t unpremultiplied(std::uint32_t pixel);

// A region of the screen: pictures can show just the part that matters.
struct Crop {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// `crop` of the screen (from 0, 0 for the whole of it): the same pixels as
// the whole screen's there, drawn over `background` (0xAARRGGBB; any alpha
// below 0xFF gives a picture with alpha).
Image rasterize(const host::Frame& frame, Crop crop, std::uint32_t background = kBackground);
// The picture as PNG bytes, for a program to write as its output. False with
// `error` set when it cannot be encoded.
bool encode_png(const Image& image, std::string& bytes, std::string& error);
// False with `error` set when the file cannot be written.
bool write_png(const Image& image, const std::filesystem::path& path, std::string& error);
// Reads a PNG back as opaque pixels (alpha, if any, is dropped), for checking
// what a picture shows. False with `error` set when it cannot be read.
bool read_png(const std::filesystem::path& path, Image& image, std::string& error);
// Reads a PNG with its alpha, premultiplied as rasterize makes them.
bool read_png_with_alpha(const std::filesystem::path& path, Image& image, std::string& error);

}  // namespace pictures

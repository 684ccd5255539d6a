/*
 * Draws a recorded list of canvas calls into an image with cairo, and writes and reads such images
 * as PNG. rasterize paints the background, lets replay run the calls in their recorded order, then
 * copies cairo's rows into the image. Colour and box position carry over from one call to the
 * next, so the order of calls decides the picture. Pixels drawn or read back end up in packed rows
 * with the top byte set to 0xFF.
 */
#include "raster.h"

#include <cairo.h>
#include <cstring>  // std::memcpy

namespace host {

namespace {

// Boxes sit on whole pixels: a box of edge n at x covers pixels x..x+n-1.
// Outlines and default lines are one pixel wide, drawn through pixel centres;
// wide lines get round caps, so a trail reads as one stroke.
void replay(cairo_t* cr, const Frame& frame) {
    // Used by the box calls only; each line call carries both of its ends.
    Vector2 position{};
    for (const CanvasCall& call : frame.calls) {
        switch (call.op) {
        case CanvasCall::Op::SetColor:
            cairo_set_source_rgba(cr, call.rgba[0] / 255.0, call.rgba[1] / 255.0,
                                  call.rgba[2] / 255.0, call.rgba[3] / 255.0);
            break;
        case CanvasCall::Op::SetPosition:
            position = call.a;
            break;
        case CanvasCall::Op::DrawBox:
            // Boxes with a zero or negative side draw nothing. The path is inset by half a pixel:
            // at x = 5 with width 10 it runs from 5.5 to 14.5, and the one-pixel stroke covers
            // pixels 5 to 14.
            if (call.a.X > 0 && call.a.Y > 0) {
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                cairo_set_line_width(cr, 1.0);
                cairo_rectangle(cr, position.X + 0.5, position.Y + 0.5, call.a.X - 1.0,
                                call.a.Y - 1.0);
                cairo_stroke(cr);
            }
            break;
        case CanvasCall::Op::FillBox:
            if (call.a.X > 0 && call.a.Y > 0) {
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                // No half-pixel shift here: a fill covers the area between its edges, so 5 to 15
                // is already pixels 5 to 14.
                cairo_rectangle(cr, position.X, position.Y, call.a.X, call.a.Y);
                cairo_fill(cr);
            }
            break;
        case CanvasCall::Op::DrawLine:
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_set_line_width(cr, 1.0);
            // Square caps reach half a pixel past each end, which covers the end pixels. Cap,
            // width and antialiasing stay set in the context, so each line case sets its own.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            cairo_move_to(cr, call.a.X + 0.5, call.a.Y + 0.5);
            cairo_line_to(cr, call.b.X + 0.5, call.b.Y + 0.5);
            cairo_stroke(cr);
            break;
        case CanvasCall::Op::DrawThickLine:
            // A NaN width fails both comparisons and is skipped too.
            if (call.width > 0 && call.width < 1e4f) {
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
                cairo_set_line_width(cr, call.width);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_move_to(cr, call.a.X, call.a.Y);
                cairo_line_to(cr, call.b.X, call.b.Y);
                cairo_stroke(cr);
            }
            break;
        }
    }
}

}  // namespace

Image rasterize(const Frame& frame, int width, int height) {
    Image image;
    // Sizes below one become one, so the surface and the pixel array always have at least one
    // pixel.
    image.width = width > 0 ? width : 1;
    image.height = height > 0 ? height : 1;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, ((kBackground >> 16) & 0xFF) / 255.0,
                         ((kBackground >> 8) & 0xFF) / 255.0, (kBackground & 0xFF) / 255.0);
    cairo_paint(cr);
    replay(cr, frame);
    cairo_destroy(cr);
    // Drawing must be finished before the surface's memory is read directly.
    cairo_surface_flush(surface);

    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        // Cairo's rows are stride bytes apart, which may exceed width * 4, so rows are copied one
        // by one.
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * image.width],
                    data + static_cast<std::size_t>(y) * stride,
                    static_cast<std::size_t>(image.width) * 4);
        // RGB24 leaves the top byte undefined; setting it makes every pixel opaque.
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<std::size_t>(y) * image.width + x] |= 0xFF000000u;
    }
    cairo_surface_destroy(surface);
    return image;
}

bool write_png(const Image& image, const std::filesystem::path& path, std::string& error) {
    // The surface borrows the image's memory without copying it, so the pixels must outlive it.
    // The const_cast only satisfies cairo's signature: writing a PNG reads them.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
        CAIRO_FORMAT_RGB24, image.width, image.height, image.width * 4);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = path.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool read_png(const std::filesystem::path& path, Image& image, std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports a failed load through the surface's status, never a null pointer, and that
    // surface is still destroyed. The caller's image stays untouched on failure.
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = path.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    cairo_surface_flush(surface);
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < image.width; ++x)
            image.pixels[std::size_t(y) * image.width + x] = row[x] | 0xFF000000u;
    }
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace host

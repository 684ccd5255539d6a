/*
 * Draws a frame with cairo into a plain pixel array, and turns such arrays into PNG files and
 * back. rasterize has paint send the frame's shapes to a CairoSink, then copies the surface out
 * through surface_pixels, which the PNG readers share. Pixels are cairo's own 32-bit words,
 * 0xAARRGGBB with colour premultiplied by alpha; unpremultiplied undoes that for one pixel.
 */
#include "raster.h"

#include "shape_sink.h"

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

namespace pictures {

namespace {

// Borrows the context, which must outlive it. Cairo keeps its settings from one call to the next,
// so each shape sets the colour, antialiasing and line style it depends on.
class CairoSink final : public ShapeSink {
  public:
    explicit CairoSink(cairo_t* cr) : cr_(cr) {}

    void outline(Vector2 corner, Vector2 size, Rgba color) override {
        if (size.X < 1 || size.Y < 1)
            return;
        // One pixel across is all border; cairo strokes such a flat
        // rectangle as nothing.
        if (size.X == 1 || size.Y == 1) {
            fill(corner, size, color);
            return;
        }
        use(color);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr_, 1.0);
        // The path runs through pixel centres: corner 10 and size 5 give 10.5 to 14.5, and the
        // one-pixel stroke covers pixels 10 to 14, the same extent as fill.
        cairo_rectangle(cr_, corner.X + 0.5, corner.Y + 0.5, size.X - 1.0, size.Y - 1.0);
        cairo_stroke(cr_);
    }
    void fill(Vector2 corner, Vector2 size, Rgba color) override {
        use(color);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(cr_, corner.X, corner.Y, size.X, size.Y);
        cairo_fill(cr_);
    }
    void thin_line(Vector2 from, Vector2 to, Rgba color) override {
        use(color);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_width(cr_, 1.0);
        // Square caps add half a pixel at each end, so a line from 2 to 6 covers pixels 2 to 6,
        // both included.
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
        cairo_move_to(cr_, from.X + 0.5, from.Y + 0.5);
        cairo_line_to(cr_, to.X + 0.5, to.Y + 0.5);
        cairo_stroke(cr_);
    }
    void wide_line(Vector2 from, Vector2 to, float width, Rgba color) override {
        use(color);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
        cairo_set_line_width(cr_, width);
        // With round caps a line whose ends coincide still shows, as a dot of the line's width.
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr_, from.X, from.Y);
        cairo_line_to(cr_, to.X, to.Y);
        cairo_stroke(cr_);
    }

  private:
    void use(Rgba c) {
        cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0);
    }
    cairo_t* cr_;
};

// A surface's pixels row by row, without the stride's padding, opaque unless
// `alpha` keeps theirs.
std::vector<std::uint32_t> surface_pixels(cairo_surface_t* surface, bool alpha) {
    // Cairo may hold drawing back; the flush completes it before the memory is read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        // RGB24 leaves the top byte unused, so it is filled in: 0x00123456 becomes 0xFF123456.
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + x] = alpha ? row[x] : row[x] | 0xFF000000u;
    }
    return pixels;
}

}  // namespace

Image rasterize(const host::Frame& frame, Crop crop, std::uint32_t background) {
    Image image;
    // An empty or negative crop still gives a picture, one pixel across.
    image.width = crop.width > 0 ? crop.width : 1;
    image.height = crop.height > 0 ? crop.height : 1;
    image.has_alpha = (background >> 24) != 0xFF;
    cairo_surface_t* surface = cairo_image_surface_create(
        image.has_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, image.width, image.height);
    cairo_t* cr = cairo_create(surface);
    // The background comes with plain colour and cairo premultiplies it: 0x80FF0000 is stored as
    // 0x80800000.
    cairo_set_source_rgba(cr, ((background >> 16) & 0xFF) / 255.0,
                          ((background >> 8) & 0xFF) / 255.0, (background & 0xFF) / 255.0,
                          (background >> 24) / 255.0);
    // The background replaces what the new surface holds, as it is.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // Back to blending, so translucent shapes mix with the background instead of replacing it.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    // Whole pixels: cairo draws a shifted scene to the same pixels, shifted.
    cairo_translate(cr, -crop.x, -crop.y);
    CairoSink sink(cr);
    paint(frame, sink);
    cairo_destroy(cr);
    image.pixels = surface_pixels(surface, image.has_alpha);
    cairo_surface_destroy(surface);
    return image;
}

// The surface borrows the image's pixels without copying, so they must number width * height, in
// rows without padding. The const_cast is for cairo's signature; the surface is just read here.
bool encode_png(const Image& image, std::string& bytes, std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
        image.has_alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, image.width, image.height,
        image.width * 4);
    bytes.clear();
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool write_png(const Image& image, const std::filesystem::path& path, std::string& error) {
    // Encoded in memory first, so a failed encoding leaves a file already at the path untouched.
    std::string bytes;
    if (!encode_png(image, bytes, error))
        return false;
    // The stream takes the path as the system spells it (wide on Windows).
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the check below also catches a late write error,
    // as well as a failed open.
    file.close();
    if (!file) {
        error = path.string() + ": cannot write the file";
        return false;
    }
    return true;
}

namespace {

bool read_png_pixels(const std::filesystem::path& path, Image& image, bool alpha,
                     std::string& error) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file && !file.eof()) {
        error = path.string() + ": cannot read the file";
        return false;
    }
    std::string_view rest = bytes;
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto& left = *static_cast<std::string_view*>(closure);
            // A file cut short, or an empty one, ends here as a read error instead of reading past
            // the bytes.
            if (left.size() < length)
                return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, left.data(), length);
            left.remove_prefix(length);
            return CAIRO_STATUS_SUCCESS;
        },
        &rest);
    // Cairo reports failure through the returned surface's status, not a null pointer.
    const cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = path.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    image.has_alpha = alpha;
    // Without alpha the premultiplied colour stays as it is, as if laid on black: half-transparent
    // white, 0x80808080, becomes 0xFF808080.
    image.pixels = surface_pixels(surface, alpha);
    cairo_surface_destroy(surface);
    return true;
}

}  // namespace

bool read_png(const std::filesystem::path& path, Image& image, std::string& error) {
    return read_png_pixels(path, image, false, error);
}

bool read_png_with_alpha(const std::filesystem::path& path, Image& image, std::string& error) {
    return read_png_pixels(path, image, true, error);
}

// Divides each colour by alpha, rounding to nearest: 0x80400000 gives (64 * 255 + 64) / 128 = 128,
// so 0x80800000. No colour may exceed alpha, or its result would pass 255 and spill into the
// neighbouring channel. Zero alpha returns early, as it cannot divide.
std::uint32_t unpremultiplied(std::uint32_t pixel) {
    const std::uint32_t alpha = pixel >> 24;
    if (alpha == 0)
        return 0;
    std::uint32_t out = alpha << 24;
    for (int shift : {16, 8, 0})
        out |= ((((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha) << shift;
    return out;
}

}  // namespace pictures
